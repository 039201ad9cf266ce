// PDFCIDFont, PDFFont and EncodingDB, the font functions, and the font group's registration.
#include "python/font.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/font/cid_font.hpp"
#include "core/font/encoding.hpp"
#include "core/font/font_text.hpp"
#include "core/font/glyph_list.hpp"
#include "core/font/latin_encoding.hpp"
#include "core/font/metrics.hpp"
#include "core/font/mock_font.hpp"
#include "core/font/w_array.hpp"
#include "python/args.hpp"
#include "python/classmethod.hpp"
#include "python/cmap.hpp"
#include "python/convert.hpp"

namespace veltrin::python {

namespace {

// The Python PDFCIDFont: a shared, read-only core font that the cmap property and the glyph
// methods all read through `inner`.
struct PyPDFCIDFont {
  std::shared_ptr<const PDFCIDFont> inner;
};

// The Python PDFFont: a shared, read-only core font built from a widths table, read by the glyph
// methods through `inner`.
struct PyPDFFont {
  std::shared_ptr<const MockPdfFont> inner;
};

// Holds no state: EncodingDB is reached only through its class method, and no constructor is
// registered for it.
struct PyEncodingDB {};

// The (key, value) pairs of a dict, owned: converting a value may run Python code that changes
// the dict, which must not free what is being converted.
py::list dict_items(py::handle dict) {
  // PyDict_Items gives a new list of (key, value) tuples, so the reference is stolen rather than
  // borrowed.
  PyObject* items = PyDict_Items(dict.ptr());
  if (items == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::list>(items);
}

// Every item of a sequence, read by index; a failing length or item raises its error.
std::vector<py::object> sequence_items(py::handle seq) {
  // A negative size means the length call failed and its Python error is set.
  const Py_ssize_t n = PySequence_Size(seq.ptr());
  if (n < 0) throw py::error_already_set();
  std::vector<py::object> out;
  out.reserve(static_cast<std::size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    // Each item is a new reference, stolen into the vector, so every item stays alive until the
    // vector is dropped, even if the sequence changes meanwhile.
    PyObject* item = PySequence_GetItem(seq.ptr(), i);
    if (item == nullptr) throw py::error_already_set();
    out.push_back(py::reinterpret_steal<py::object>(item));
  }
  return out;
}

py::object optional_text(const std::optional<std::string>& text) {
  if (!text) return py::none();
  return lenient_utf8(*text);
}

py::object optional_code(std::optional<std::uint8_t> code) {
  if (!code) return py::none();
  return py::int_(*code);
}

py::str char_to_py(char32_t cp) {
  // PyUnicode_FromOrdinal raises ValueError for a code point above U+10FFFF, which is passed on as
  // a Python error.
  PyObject* text = PyUnicode_FromOrdinal(static_cast<int>(cp));
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

PDFDict spec_to_dict(py::handle spec) {
  // Dict subclasses are accepted too, since PyDict_Check allows them.
  if (!PyDict_Check(spec.ptr())) throw py::type_error("spec must be a dict");
  PDFDict dict;
  // Every item comes from PyDict_Items and is a 2-tuple, so unchecked tuple access is enough; each
  // key must be a str and becomes the name.
  for (py::handle item : dict_items(spec)) {
    py::handle key = PyTuple_GET_ITEM(item.ptr(), 0);
    py::handle value = PyTuple_GET_ITEM(item.ptr(), 1);
    std::string name = arg_str(key, "spec key");
    dict.insert_or_assign(std::move(name), py_to_pdf_object(value));
  }
  return dict;
}

// A CID key: an int in range, else a str of decimal digits; nothing for any other key.
std::optional<std::uint32_t> width_key(py::handle key) {
  // An int key is never parsed as text: 5 gives CID 5, but -1 or 4294967296 give nothing.
  if (auto cid = index_as_i64(key)) {
    if (*cid >= 0 && *cid <= 0xFFFFFFFFLL) return static_cast<std::uint32_t>(*cid);
    return std::nullopt;
  }
  if (!PyUnicode_Check(key.ptr())) return std::nullopt;
  Py_ssize_t len = 0;
  const char* text = PyUnicode_AsUTF8AndSize(key.ptr(), &len);
  // A str that cannot be encoded as UTF-8 (a lone surrogate, say) is skipped with its error
  // cleared instead of raising.
  if (text == nullptr) {
    PyErr_Clear();
    return std::nullopt;
  }
  // A digit string in base 10: "42" gives CID 42.
  return parse_unsigned(std::string_view(text, static_cast<std::size_t>(len)), 10);
}

// Entries whose key or value cannot be used are skipped; a later entry for the same CID wins.
FontWidths widths_from_py(py::handle widths) {
  if (!PyDict_Check(widths.ptr())) throw py::type_error("widths must be a dict");
  FontWidths out;
  for (py::handle item : dict_items(widths)) {
    const auto cid = width_key(PyTuple_GET_ITEM(item.ptr(), 0));
    if (!cid) continue;
    py::handle value = PyTuple_GET_ITEM(item.ptr(), 1);
    // None is stored as an explicit empty width, which is kept apart from a CID with no entry at
    // all.
    if (value.is_none()) {
      out.insert_or_assign(*cid, std::nullopt);
    } else if (auto width = number_as_double(value)) {
      out.insert_or_assign(*cid, *width);
    }
  }
  return out;
}

// A non-sequence gives no differences; codes are ints 0 to 255, names anything that carries one.
std::vector<DiffEntry> diff_entries(py::handle diff) {
  std::vector<DiffEntry> out;
  // Both None and any object that is not a sequence give an empty list rather than an error.
  if (diff.is_none() || !PySequence_Check(diff.ptr())) return out;
  for (const py::object& item : sequence_items(diff)) {
    // An int outside 0 to 255 is then tried as a name, and an item that is neither a code nor a
    // name is dropped.
    if (auto code = index_as_i64(item); code && *code >= 0 && *code <= 255) {
      out.push_back(DiffEntry::code(static_cast<std::uint8_t>(*code)));
    } else if (auto name = psliteral_name(item)) {
      out.push_back(DiffEntry::name(std::move(*name)));
    }
  }
  return out;
}

void register_encoding_db_class(py::module_& m) {
  py::class_<PyEncodingDB> cls(m, "EncodingDB",
                               "The encodings of simple fonts; not instantiable.");
  // The first handle is the class the method was called on; it is not needed to compute the
  // encoding.
  def_classmethod(
      cls, "get_encoding",
      [](py::handle, py::handle name_arg, py::handle diff) {
        const std::string name = arg_str(name_arg, "name");
        const std::vector<DiffEntry> entries = diff_entries(diff);
        py::dict out;
        // The encoding is keyed by int code, with each text given as a str.
        for (const auto& [code, text] : EncodingDB::get_encoding(name, entries)) {
          out[py::int_(code)] = lenient_utf8(text);
        }
        return out;
      },
      "get_encoding(cls, name, diff=None)\n--\n\nCode to text of a base encoding, changed by "
      "a Differences list.",
      py::arg("cls"), py::arg("name"), py::arg("diff") = py::none());
}

// The per-glyph methods both font classes share.
template <typename T>
void def_glyph_methods(py::class_<T>& cls, const char* to_unichr_doc) {
  // The cid is checked as an unsigned 32-bit value before the core font is asked for its width.
  cls.def(
      "char_width",
      [](const T& self, py::handle cid) { return self.inner->char_width(arg_u32(cid, "cid")); },
      "char_width(self, cid)\n--\n\nThe CID's width per unit of font size.", py::arg("cid"));
  cls.def(
      "to_unichr",
      [](const T& self, py::handle cid) {
        return optional_text(self.inner->to_unichr(arg_u32(cid, "cid")));
      },
      to_unichr_doc, py::arg("cid"));
}

void register_pdf_font_class(py::module_& m) {
  py::class_<PyPDFFont> cls(m, "PDFFont",
                            "PDFFont(descriptor, widths, default_width=0.0)\n--\n\n"
                            "A minimal font made from a table of widths.");
  // The core font is given an empty dictionary whatever descriptor is passed; default_width is
  // checked before widths, so its error is the one raised when both are bad.
  cls.def(py::init([](py::handle, py::handle widths, py::handle default_width) {
            const double fallback = arg_double(default_width, "default_width");
            FontWidths table = widths_from_py(widths);
            return PyPDFFont{
                std::make_shared<const MockPdfFont>(PDFDict{}, std::move(table), fallback)};
          }),
          "__init__(self, descriptor, widths, default_width=0.0)\n--\n\n",
          py::arg("descriptor"), py::arg("widths"), py::arg("default_width") = 0.0);
  def_glyph_methods(cls, "to_unichr(self, cid)\n--\n\nThe CID's decimal digits.");
}

void register_cid_font_class(py::module_& m) {
  py::class_<PyPDFCIDFont> cls(m, "PDFCIDFont",
                               "PDFCIDFont(rsrcmgr, spec, strict=False)\n--\n\n"
                               "A font built from its font dictionary.");
  cls.def(py::init([](py::handle, py::handle spec, py::handle strict) {
            arg_bool(strict, "strict");
            // No resolver: the font is made from the dictionary alone.
            const PDFDict dict = spec_to_dict(spec);
            // The font is built once here, and every later cmap read and glyph call uses this same
            // core font.
            return PyPDFCIDFont{std::make_shared<const PDFCIDFont>(PDFCIDFont::create(dict))};
          }),
          "__init__(self, rsrcmgr, spec, strict=False)\n--\n\n", py::arg("rsrcmgr"),
          py::arg("spec"), py::arg("strict") = false);
  cls.def_property_readonly(
      "cmap", [](const PyPDFCIDFont& self) { return dyn_cmap_to_py(self.inner->cmap()); },
      "The font's code map, as a new object on every read.");
  cls.def(
      "get_cmap_from_spec",
      [](const PyPDFCIDFont& self, py::handle, py::handle strict) {
        arg_bool(strict, "strict");
        return dyn_cmap_to_py(self.inner->cmap());
      },
      "get_cmap_from_spec(self, spec, strict=False)\n--\n\nThe font's code map (the same as "
      "cmap).",
      py::arg("spec"), py::arg("strict") = false);
  def_glyph_methods(cls, "to_unichr(self, cid)\n--\n\nThe CID's text, or None.");
}

py::str name2unicode_py(py::handle name_arg) {
  const std::string name = arg_str(name_arg, "name");
  auto text = name2unicode(name);
  if (!text) {
    // The error is set directly, so the KeyError's argument is exactly this message.
    const py::str message("Could not convert unicode name \"" + name + "\" to character");
    PyErr_SetObject(PyExc_KeyError, message.ptr());
    throw py::error_already_set();
  }
  return lenient_utf8(*text);
}

py::dict glyphname2unicode_py() {
  py::dict out;
  // Each glyph name maps to a one-character str of its code point.
  for (const auto& [name, cp] : glyphname2unicode()) out[lenient_utf8(name)] = char_to_py(cp);
  return out;
}

py::list latin_encoding_py() {
  py::list out;
  // One 5-tuple per row, in table order: the glyph name, then the code in each of the four
  // encodings, or None where that encoding has no code for it.
  for (const LatinEncodingRow& row : LATIN_ENCODING) {
    out.append(py::make_tuple(lenient_utf8(row.name),
                              optional_code(row.code(LatinColumn::Standard)),
                              optional_code(row.code(LatinColumn::MacRoman)),
                              optional_code(row.code(LatinColumn::WinAnsi)),
                              optional_code(row.code(LatinColumn::PDFDoc))));
  }
  return out;
}

py::dict font_metrics_py() {
  py::dict out;
  // Each built-in font name maps to a tuple of a descriptor dict (FontName, Ascent, Descent) and a
  // widths dict.
  for (const auto& [name, metrics] : font_metrics()) {
    const py::str font_name = lenient_utf8(name);
    py::dict descriptor;
    descriptor["FontName"] = font_name;
    descriptor["Ascent"] = py::float_(metrics.ascent);
    descriptor["Descent"] = py::float_(metrics.descent);
    py::dict widths;
    // Widths are keyed by one-character str and given as int.
    for (const auto& [ch, width] : metrics.widths) widths[char_to_py(ch)] = py::int_(width);
    out[font_name] = py::make_tuple(descriptor, widths);
  }
  return out;
}

py::dict get_widths_py(py::handle seq) {
  // Any sequence passes this check, including str and bytes.
  if (!PySequence_Check(seq.ptr())) throw py::type_error("get_widths expects a sequence");
  std::vector<PDFObject> objects;
  for (const py::object& item : sequence_items(seq)) {
    // Every item is converted before any width is computed, so a conversion that fails raises
    // before the result is built.
    objects.push_back(py_to_pdf_object_resolving_refs(item));
  }
  py::dict out;
  // The result maps int CIDs to float widths.
  for (const auto& [cid, width] : get_widths(objects)) out[py::int_(cid)] = py::float_(width);
  return out;
}

void register_font_functions(py::module_& m) {
  m.def("name2unicode", &name2unicode_py,
        "name2unicode(name)\n--\n\nThe text of a glyph name; KeyError when it has none.",
        py::arg("name"));
  m.def("glyphname2unicode", &glyphname2unicode_py,
        "glyphname2unicode()\n--\n\nEvery glyph name of the built-in glyph list, with its "
        "character.");
  m.def("latin_encoding", &latin_encoding_py,
        "latin_encoding()\n--\n\nThe Latin character set: (glyph name, StandardEncoding, "
        "MacRomanEncoding, WinAnsiEncoding, PDFDocEncoding code) per glyph, None where an "
        "encoding lacks it.");
  m.def("font_metrics", &font_metrics_py,
        "font_metrics()\n--\n\nThe built-in metrics: font name to (descriptor, widths).");
  m.def("get_widths", &get_widths_py,
        "get_widths(seq)\n--\n\nCID to width of a W array.", py::arg("seq"));
}

}  // namespace

// The CMap classes are registered before the fonts whose cmap property and get_cmap_from_spec
// return CMap objects; the font functions come last.
void register_font_group(py::module_& m) {
  register_cmap_classes(m);
  register_encoding_db_class(m);
  register_pdf_font_class(m);
  register_cid_font_class(m);
  register_font_functions(m);
}

}  // namespace veltrin::python
