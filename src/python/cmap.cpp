// CMap, IdentityCMap, IdentityCMapByte, UnicodeMap and CMapDB.
#include "python/cmap.hpp"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/font/cmap_db.hpp"
#include "python/args.hpp"
#include "python/classmethod.hpp"
#include "python/cmap_files.hpp"
#include "python/convert.hpp"
#include "python/gc.hpp"
#include "python/input.hpp"

namespace veltrin::python {

namespace {

// No constructor is bound, so Python cannot create instances; the class serves only as the holder
// of the class methods below.
struct PyCMapDB {};

// Build, re-check, store: building can run Python code (a collection running finalizers) that
// reads the same attribute, and every reader must get the one dict that is kept. A failed build
// keeps nothing.
template <typename Build>
py::object cached(py::object& slot, Build&& build) {
  // If building runs a finalizer that reads the same attribute, that inner read builds and stores
  // its own dict first. This outer call then finds the slot filled, drops its own result and
  // returns the stored dict. If build throws, the slot stays empty and the next read tries again.
  if (slot) return slot;
  py::object built = build();
  if (!slot) slot = std::move(built);
  return slot;
}

// CMaps and Unicode maps keep their attributes alike.
using MapAttrs = decltype(CMap::attrs);
// Both map kinds share the one type, so attrs_to_py and repr_of serve CMap and UnicodeMap alike.
static_assert(std::is_same_v<MapAttrs, decltype(UnicodeMap::attrs)>);

py::dict attrs_to_py(const MapAttrs& attrs) {
  py::dict out;
  // Keys and values are decoded leniently, so bytes that are not valid UTF-8 do not make the read
  // fail.
  for (const auto& [key, value] : attrs) out[lenient_utf8(key)] = lenient_utf8(value);
  return out;
}

py::str repr_of(const char* class_name, const MapAttrs& attrs) {
  const auto it = attrs.find("CMapName");
  // A map without a CMapName shows as "<CMap: ?>".
  const py::str name = it == attrs.end() ? py::str("?") : lenient_utf8(it->second);
  return py::str("<{}: {}>").format(class_name, name);
}

// Walks the code's bytes down from `top`, making the dicts that are missing; the last byte's
// entry takes the CID, replacing whatever was there. A shorter code already stored where a
// longer one continues is no dict to descend into: TypeError.
void insert_code2cid(const py::dict& top, ByteView code, std::uint32_t cid) {
  if (code.empty()) return;
  PyObject* current = top.ptr();  // borrowed: each level is held by the one above it
  for (std::size_t i = 0; i + 1 < code.size(); ++i) {
    const py::int_ key(code[i]);
    // PyDict_GetItemWithError returns null both for a missing key and for an error, so
    // PyErr_Occurred is what tells the two apart.
    PyObject* entry = PyDict_GetItemWithError(current, key.ptr());
    if (entry == nullptr) {
      if (PyErr_Occurred()) throw py::error_already_set();
      const py::dict fresh;
      if (PyDict_SetItem(current, key.ptr(), fresh.ptr()) != 0) throw py::error_already_set();
      entry = fresh.ptr();
    } else if (!PyDict_Check(entry)) {
      // For example, if code 81 already maps to a CID and code 81 40 then arrives, the entry for
      // 81 is an int, so the result is "'int' object is not a dict".
      throw py::type_error(std::string("'") + Py_TYPE(entry)->tp_name + "' object is not a dict");
    }
    current = entry;
  }
  if (PyDict_SetItem(current, py::int_(code.back()).ptr(), py::int_(cid).ptr()) != 0) {
    throw py::error_already_set();
  }
}

// Every explicit code, then the codes of each range: one- and two-byte ranges are spelled out,
// a range of another length or with ends of different lengths gives its start code only.
py::dict build_code2cid(const CMap& cmap) {
  py::dict out;
  for (const auto& [code, cid] : cmap.explicit_mappings()) insert_code2cid(out, code, cid);
  for (const CidRange& range : cmap.range_entries()) {
    if (range.start.size() != range.end.size()) {
      insert_code2cid(out, range.start, range.cid_start);
      continue;
    }
    // A range whose end compares below its start gives no codes.
    if (range.end < range.start) continue;
    const std::size_t width = range.start.size();
    if (width != 1 && width != 2) {
      insert_code2cid(out, range.start, range.cid_start);
      continue;
    }
    const std::uint32_t first = CMap::bytes_to_u32(range.start);
    const std::uint32_t last = CMap::bytes_to_u32(range.end);
    // A width of one or two bytes keeps last at or below 0xFFFF, so value never wraps. For
    // example, start 81 40, end 81 42 and cid_start 100 give 81 40 to 100, 81 41 to 101 and 81 42
    // to 102.
    for (std::uint32_t value = first; value <= last; ++value) {
      // CIDs wrap the way decoding computes them.
      const std::uint32_t cid = range.cid_start + (value - first);
      if (width == 1) {
        const std::uint8_t code[1] = {static_cast<std::uint8_t>(value)};
        insert_code2cid(out, code, cid);
      } else {
        const std::uint8_t code[2] = {static_cast<std::uint8_t>(value >> 8),
                                      static_cast<std::uint8_t>(value & 0xFF)};
        insert_code2cid(out, code, cid);
      }
    }
  }
  return out;
}

template <typename Map>
py::tuple decode_to_py(const Map& map, py::handle data, const char* what) {
  // The error message names the calling method, so a bad argument reports something like
  // "CMap.decode expects a bytes-like object".
  const std::string error = std::string(what) + " expects a bytes-like object";
  const PdfInput input = pdf_input_from_py(data, error.c_str());
  // The map decodes the whole input at once, and the result holds one int for each CID it
  // produces.
  const std::vector<std::uint32_t> cids = map.decode(input.bytes.view()).collect();
  py::tuple out(cids.size());
  for (std::size_t i = 0; i < cids.size(); ++i) out[i] = py::int_(cids[i]);
  return out;
}

std::string name_without_nul(py::handle name) {
  std::string text = arg_str(name, "name");
  // Every NUL character is removed before the lookup, so "a\0b" is looked up as "ab". The name
  // tests below keep NUL characters.
  std::erase(text, '\0');
  return text;
}

void register_cmap_class(py::module_& m) {
  // Reports the two cached dicts, the Python objects a CMap holds, to gc_support, passing each of
  // them to fn.
  auto refs = [](PyCMap& self, auto&& fn) {
    fn(self.attrs_cache);
    fn(self.code2cid_cache);
  };
  py::class_<PyCMap>(m, "CMap", gc_support<PyCMap>(refs),
                     "CMap()\n--\n\nA map from character codes to CIDs.")
      .def(py::init([] { return PyCMap::from_core(std::make_shared<const CMap>()); }),
           "__init__(self)\n--\n\n")
      .def_property_readonly(
          "attrs",
          [](PyCMap& self) {
            // A dict is built on the first read and kept, so every later read returns the same
            // dict, including any changes a caller has made to it.
            return cached(self.attrs_cache, [&] { return attrs_to_py(self.inner->attrs); });
          },
          "The map's attributes (CMapName, WMode) as a dict.")
      .def_property_readonly(
          "code2cid",
          [](PyCMap& self) {
            return cached(self.code2cid_cache, [&] { return build_code2cid(*self.inner); });
          },
          "Every code as nested dicts, one level per byte, down to its CID.")
      .def(
          "decode",
          [](const PyCMap& self, py::handle data) {
            return decode_to_py(*self.inner, data, "CMap.decode");
          },
          "decode(self, data)\n--\n\nThe CIDs of a byte string, longest code first.",
          py::arg("data"))
      .def("__repr__", [](const PyCMap& self) { return repr_of("CMap", self.inner->attrs); });
}

template <typename T>
void register_identity_class(py::module_& m, const char* name, const char* doc,
                             const char* decode_what, const char* decode_doc) {
  py::class_<T>(m, name, doc)
      .def(py::init([](py::handle vertical) { return T{{arg_bool(vertical, "vertical")}}; }),
           "__init__(self, vertical=False)\n--\n\n", py::arg("vertical") = false)
      .def(
          "decode",
          [decode_what](const T& self, py::handle data) {
            return decode_to_py(self.inner, data, decode_what);
          },
          decode_doc, py::arg("data"));
}

void register_unicode_map_class(py::module_& m) {
  // The cached cid2unichr dict is the only Python object a UnicodeMap holds, so it is the only one
  // reported.
  auto refs = [](PyUnicodeMap& self, auto&& fn) { fn(self.cid2unichr_cache); };
  py::class_<PyUnicodeMap>(m, "UnicodeMap", gc_support<PyUnicodeMap>(refs),
                           "UnicodeMap()\n--\n\nA map from CIDs to text.")
      .def(py::init([] { return PyUnicodeMap::from_parts(UnicodeMap{}, {}); }),
           "__init__(self)\n--\n\n")
      .def_property_readonly(
          "cid2unichr",
          [](PyUnicodeMap& self) {
            // Built from the CID-to-text data kept beside the map, not from lookups through
            // get_unichr.
            return cached(self.cid2unichr_cache, [&] {
              py::dict out;
              for (const auto& [cid, text] : self.cid2unichr_data) {
                out[py::int_(cid)] = lenient_utf8(text);
              }
              return out;
            });
          },
          "Every CID read from the map's file, with its text.")
      .def(
          "get_unichr",
          [](const PyUnicodeMap& self, py::handle cid) -> py::object {
            // The cid must fit in 32 bits unsigned. A CID with no text gives None rather than
            // raising.
            auto text = self.inner->get_unichr(arg_u32(cid, "cid"));
            if (!text) return py::none();
            return lenient_utf8(*text);
          },
          "get_unichr(self, cid)\n--\n\nThe text of a CID, or None.", py::arg("cid"))
      .def("__repr__",
           [](const PyUnicodeMap& self) { return repr_of("UnicodeMap", self.inner->attrs); });
}

void register_cmap_db_class(py::module_& m) {
  py::class_<PyCMapDB> cls(m, "CMapDB",
                           "Loads CMaps and Unicode maps by name; not instantiable.");
  def_classmethod(
      cls, "get_cmap",
      [](py::handle, py::handle name_arg) -> py::object {
        const std::string name = name_without_nul(name_arg);
        // The identity maps are built in; no file is read for them.
        if (CMapDB::is_identity_cmap(name)) {
          return py::cast(PyIdentityCMap{{CMapDB::is_vertical(name)}});
        }
        if (CMapDB::is_identity_cmap_byte(name)) {
          return py::cast(PyIdentityCMapByte{{CMapDB::is_vertical(name)}});
        }
        CMap cmap = cmap_from_json(load_cmap_json(name), name);
        return py::cast(PyCMap::from_core(std::make_shared<const CMap>(std::move(cmap))));
      },
      "get_cmap(cls, name)\n--\n\nThe CMap of that name: an identity map, or one read from "
      "its data file.",
      py::arg("cls"), py::arg("name"));
  def_classmethod(
      cls, "get_unicode_map",
      [](py::handle, py::handle name_arg, py::handle vertical_arg) {
        const std::string name = name_without_nul(name_arg);
        const bool vertical = arg_bool(vertical_arg, "vertical");
        UnicodeMapData data =
            unicode_map_from_json(load_cmap_json("to-unicode-" + name), name, vertical);
        return PyUnicodeMap::from_parts(std::move(data.map), std::move(data.cid2unichr));
      },
      "get_unicode_map(cls, name, vertical=False)\n--\n\nThe Unicode map of a character "
      "collection, read from its data file.",
      py::arg("cls"), py::arg("name"), py::arg("vertical") = false);
  // The name tests take the name exactly as given (NUL characters included).
  const auto name_test = [&cls](const char* method, bool (*test)(std::string_view),
                                const char* doc) {
    def_classmethod(
        cls, method,
        [test](py::handle, py::handle name) { return test(arg_str(name, "name")); }, doc,
        py::arg("cls"), py::arg("name"));
  };
  name_test("is_vertical", &CMapDB::is_vertical,
            "is_vertical(cls, name)\n--\n\nWhether the name ends with V.");
  name_test("is_identity_cmap", &CMapDB::is_identity_cmap,
            "is_identity_cmap(cls, name)\n--\n\nWhether the name is a two-byte identity map.");
  name_test("is_identity_cmap_byte", &CMapDB::is_identity_cmap_byte,
            "is_identity_cmap_byte(cls, name)\n--\n\nWhether the name is a one-byte identity "
            "map.");
  name_test("is_cjk_2byte_cmap", &CMapDB::is_cjk_2byte_cmap,
            "is_cjk_2byte_cmap(cls, name)\n--\n\nWhether the name is one of the predefined "
            "two-byte CJK maps.");
}

}  // namespace

// The identity alternatives are wrapped by value, and any other alternative is wrapped through
// PyCMap::from_core.
py::object dyn_cmap_to_py(const DynCMap& cmap) {
  return std::visit(
      [](const auto& map) -> py::object {
        using T = std::decay_t<decltype(map)>;
        if constexpr (std::is_same_v<T, IdentityCMap>) {
          return py::cast(PyIdentityCMap{map});
        } else if constexpr (std::is_same_v<T, IdentityCMapByte>) {
          return py::cast(PyIdentityCMapByte{map});
        } else {
          // The core map never changes, so the new object shares it.
          return py::cast(PyCMap::from_core(map));
        }
      },
      cmap.variant());
}

void register_cmap_classes(py::module_& m) {
  register_cmap_class(m);
  register_identity_class<PyIdentityCMap>(
      m, "IdentityCMap", "IdentityCMap(vertical=False)\n--\n\nCodes of two bytes as their CIDs.",
      "IdentityCMap.decode",
      "decode(self, data)\n--\n\nEach pair of bytes as a big-endian CID; a last odd byte is "
      "dropped.");
  register_identity_class<PyIdentityCMapByte>(
      m, "IdentityCMapByte",
      "IdentityCMapByte(vertical=False)\n--\n\nCodes of one byte as their CIDs.",
      "IdentityCMapByte.decode", "decode(self, data)\n--\n\nEach byte as its CID.");
  register_unicode_map_class(m);
  // CMapDB is registered last. Its get_cmap and get_unicode_map return CMap, IdentityCMap,
  // IdentityCMapByte and UnicodeMap objects, and py::cast needs those classes registered by the
  // time it is called.
  register_cmap_db_class(m);
}

}  // namespace veltrin::python
