// PSKeyword, PSLiteral, PDFStream and NumberTree, with KWD, LIT and isnumber.
#include "python/objects.hpp"

#include <unordered_set>

#include "core/limits.hpp"
#include "core/utils/text.hpp"
#include "python/input.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/document.hpp"
#include "python/gc.hpp"

namespace veltrin::python {

namespace {


// Holds the tree root as given by Python; nothing is cached, so each values read, lookup or
// iteration walks the tree again from here.
struct PyNumberTree {
  py::object obj;
};

// A reference-like object: it has both `objid` and `resolve`.
bool has_ref_attrs(py::handle o) { return has_attr(o, "objid") && has_attr(o, "resolve"); }

// Follows resolve() while the object looks like a reference; a failing call gives None. The
// chain is bounded so that an object resolving to another reference forever cannot hang.
py::object resolve_pdf_obj(py::object o) {
  // At most kMaxNestingDepth resolve() calls are made; an object that still looks like a reference
  // after that yields None, as does any resolve() that raises, whose error is dropped.
  for (std::size_t steps = 0; has_ref_attrs(o); ++steps) {
    if (steps >= limits::kMaxNestingDepth) return py::none();
    try {
      o = o.attr("resolve")();
    } catch (py::error_already_set&) {
      return py::none();
    }
  }
  return o;
}

bool is_sequence(py::handle o) {
  if (PyList_Check(o.ptr()) || PyTuple_Check(o.ptr())) return true;
  // str and bytes count as collections.abc Sequence but are refused here, so a string under Nums
  // or Kids is never walked character by character.
  if (PyUnicode_Check(o.ptr()) || PyBytes_Check(o.ptr())) return false;
  return py::isinstance(o, py::module_::import("collections.abc").attr("Sequence"));
}

using NumberPairs = std::vector<std::pair<std::int64_t, py::object>>;

// Walks one node depth-first: a node with a readable objid is skipped when that id was seen
// before, so a shared or cyclic subtree is visited once; its Nums pairs are appended before its
// Kids are walked in order.
void visit_number_node(py::object node, std::unordered_set<std::int64_t>& seen, NumberPairs& out,
                       std::size_t depth) {
  // Plain dicts that contain themselves through Kids carry no objid: the depth bound ends them.
  if (depth > limits::kMaxTreeDepth) return;
  if (has_ref_attrs(node)) {
    if (auto id = index_as_i64(node.attr("objid"))) {
      if (!seen.insert(*id).second) return;
    }
  }
  py::object resolved = resolve_pdf_obj(node);
  if (!PyDict_Check(resolved.ptr())) return;
  py::dict dict = py::reinterpret_borrow<py::dict>(resolved);
  if (dict.contains("Nums")) {
    py::object nums = resolve_pdf_obj(dict["Nums"]);
    if (is_sequence(nums)) {
      const Py_ssize_t n = PySequence_Length(nums.ptr());
      // A failing length call is cleared and the Nums entry is skipped, but the Kids are still
      // visited.
      if (n < 0) {
        PyErr_Clear();
      } else {
        // Pairs are read two at a time and a trailing unpaired key is dropped: with five entries,
        // indices 0-1 and 2-3 are used and 4 is ignored. Keys are resolved and must be integers or
        // the pair is skipped; values are kept unresolved.
        for (Py_ssize_t i = 0; i + 1 < n; i += 2) {
          py::object key = nums[py::int_(i)];
          py::object value = nums[py::int_(i + 1)];
          if (auto k = index_as_i64(resolve_pdf_obj(key))) out.emplace_back(*k, std::move(value));
        }
      }
    }
  }
  if (dict.contains("Kids")) {
    py::object kids = resolve_pdf_obj(dict["Kids"]);
    if (is_sequence(kids)) {
      const Py_ssize_t n = PySequence_Length(kids.ptr());
      if (n < 0) {
        // Here a failing length ends the node, since Kids is its last step.
        PyErr_Clear();
        return;
      }
      for (Py_ssize_t i = 0; i < n; ++i) {
        visit_number_node(kids[py::int_(i)], seen, out, depth + 1);
      }
    }
  }
}

NumberPairs number_pairs(const PyNumberTree& tree) {
  NumberPairs pairs;
  std::unordered_set<std::int64_t> seen;
  // One seen set serves the whole walk, so a node reached from two parents contributes its pairs
  // once.
  visit_number_node(tree.obj, seen, pairs, 0);
  return pairs;
}

py::list number_values(const PyNumberTree& tree) {
  py::list out;
  // Each pair becomes a (key, value) tuple in walk order; nothing is sorted or deduplicated, so
  // equal keys from different nodes both appear.
  for (auto& [key, value] : number_pairs(tree)) out.append(py::make_tuple(key, value));
  return out;
}

bool isnumber(py::handle obj) {
  // True for integer-like objects and for anything number_as_double accepts.
  return index_as_i64(obj).has_value() || number_as_double(obj).has_value();
}

// PSLiteral and PSKeyword share this shape: the name is stored as bytes, the name property returns
// it as bytes, and repr puts a slash before the name decoded by lenient_utf8. These constructors
// make a new object on each call, while LIT and KWD go through interning.
template <typename T>
void define_name_class(py::module_& m, const char* name, const char* doc) {
  py::class_<T>(m, name, doc)
      .def(py::init([](py::handle n) { return T{ps_name_to_bytes(n)}; }),
           "__init__(self, name)\n--\n\n", py::arg("name"))
      .def_property_readonly(
          "name", [](const T& self) { return to_py_bytes(self.name); }, "The name as bytes.")
      .def("__repr__", [](const T& self) { return py::str("/") + lenient_utf8(self.name); });
}

}  // namespace

Bytes ps_name_to_bytes(py::handle obj) {
  // Non-str input is tried as anything PyBytes_FromObject accepts, copying its bytes; if that
  // fails, the error is cleared and the type error below is raised in its place.
  if (!PyUnicode_Check(obj.ptr())) {
    PyObject* b = PyBytes_FromObject(obj.ptr());
    if (b != nullptr) {
      py::object owned = py::reinterpret_steal<py::object>(b);
      const ByteView view = bytes_view(owned);
      return Bytes(view.begin(), view.end());
    }
    PyErr_Clear();
  }
  if (!PyUnicode_Check(obj.ptr())) {
    throw py::type_error(std::string("name must be bytes or str, not ") + Py_TYPE(obj.ptr())->tp_name);
  }
  Py_ssize_t len = 0;
  // A str name is stored as its UTF-8 bytes, so a str and its UTF-8 encoding give the same name.
  const char* text = PyUnicode_AsUTF8AndSize(obj.ptr(), &len);
  if (text == nullptr) throw py::error_already_set();
  return Bytes(text, text + len);
}

void register_literal_class(py::module_& m) {
  define_name_class<PyPSLiteral>(m, "PSLiteral", "PSLiteral(name)\n--\n\nPostScript literal name.");
}

void register_keyword_class(py::module_& m) {
  define_name_class<PyPSKeyword>(m, "PSKeyword", "PSKeyword(name)\n--\n\nPostScript keyword.");
}

void register_stream_class(py::module_& m) {
  // The two Python objects a stream holds are reported to the garbage collector, so that a cycle
  // through attrs or doc can be collected.
  auto refs = [](PyPDFStream& self, auto&& fn) {
    fn(self.attrs);
    fn(self.doc);
  };
  py::class_<PyPDFStream>(m, "PDFStream",
                          gc_support<PyPDFStream>(refs),
                          "PDFStream(attrs, rawdata, doc=None)\n--\n\n"
                          "PDF Stream - dictionary attributes + binary data.")
      .def(py::init([](py::handle attrs, py::handle rawdata, py::handle doc) {
             if (!PyDict_Check(attrs.ptr())) raise_type_error("attrs", "dict", attrs);
             PDFDict dict;
             // The core stream gets a converted copy of the dict while the original is also kept
             // for the attrs property, so later changes to that dict show in attrs but not in the
             // core stream or in get_data.
             for (auto item : py::reinterpret_borrow<py::dict>(attrs)) {
               if (!PyUnicode_Check(item.first.ptr())) {
                 throw py::type_error("PDFStream attrs keys must be str");
               }
               dict.insert_or_assign(item.first.cast<std::string>(), py_to_pdf_object(item.second));
             }
             Bytes raw;
             if (PyBytes_Check(rawdata.ptr())) {
               const ByteView view = bytes_view(rawdata);
               raw.assign(view.begin(), view.end());
             } else if (PyUnicode_Check(rawdata.ptr())) {
               // A str is stored as its UTF-8 bytes.
               const std::string text = rawdata.cast<std::string>();
               raw.assign(text.begin(), text.end());
             } else {
               throw py::type_error("rawdata must be bytes or str");
             }
             return PyPDFStream{PDFStream(std::move(dict), std::move(raw)),
                                py::reinterpret_borrow<py::object>(attrs),
                                doc.is_none() ? py::none() : py::reinterpret_borrow<py::object>(doc)};
           }),
           "__init__(self, attrs, rawdata, doc=None)\n--\n\n", py::arg("attrs"),
           py::arg("rawdata"), py::arg("doc") = py::none())
      .def_property_readonly(
          "attrs", [](const PyPDFStream& self) { return self.attrs; }, "The stream dictionary.")
      .def_property_readonly(
          "rawdata", [](const PyPDFStream& self) { return to_py_bytes(self.stream.get_rawdata()); },
          "A copy of the raw (undecoded) bytes.")
      .def_property_readonly(
          "decipher", [](const PyPDFStream&) { return py::none(); }, "Always None.")
      .def(
          "get_data",
          [](const PyPDFStream& self) -> py::bytes {
            if (self.doc.is_none()) return to_py_bytes(self.stream.get_rawdata());
            return decode_stream_with_py_doc(self.doc, self.stream);
          },
          "get_data(self)\n--\n\nThe decoded bytes (raw bytes when the stream has no document).")
      .def(
          "get_rawdata",
          [](const PyPDFStream& self) { return to_py_bytes(self.stream.get_rawdata()); },
          "get_rawdata(self)\n--\n\nA copy of the raw bytes.")
      .def("__repr__", [](const PyPDFStream& self) {
        return "PDFStream(" + std::to_string(self.stream.get_rawdata().size()) + " bytes)";
      });
}

void register_number_tree_class(py::module_& m) {
  auto refs = [](PyNumberTree& self, auto&& fn) { fn(self.obj); };
  py::class_<PyNumberTree>(m, "NumberTree", gc_support<PyNumberTree>(refs),
                           "NumberTree(obj)\n--\n\nNumber tree for PDF name/number trees.")
      .def(py::init([](py::object obj) { return PyNumberTree{std::move(obj)}; }),
           "__init__(self, obj)\n--\n\n", py::arg("obj"))
      .def_property_readonly("values", &number_values, "The (key, value) pairs of the tree.")
      .def(
          "lookup",
          [](const PyNumberTree& self, py::handle key) -> py::object {
            // The pairs are rebuilt from the tree on every call and scanned in walk order; the
            // scan stops at the first key greater than the one asked for, so it expects the keys
            // in ascending order.
            const std::int64_t k = arg_i64(key, "key");
            for (auto& [pair_key, value] : number_pairs(self)) {
              if (pair_key == k) return value;
              if (pair_key > k) break;
            }
            return py::none();
          },
          "lookup(self, key)\n--\n\nThe value stored under key, or None.", py::arg("key"))
      .def("__iter__", [](const PyNumberTree& self) { return number_values(self).attr("__iter__")(); });
}

void register_object_functions(py::module_& m) {
  m.def(
      "LIT", [](py::handle name) { return intern_psliteral(ps_name_to_bytes(name)); },
      "LIT(name)\n--\n\nLIT function - create an interned PSLiteral.", py::arg("name"));
  m.def(
      "KWD", [](py::handle name) { return intern_pskeyword(ps_name_to_bytes(name)); },
      "KWD(name)\n--\n\nKWD function - create an interned PSKeyword.", py::arg("name"));
}

void register_isnumber(py::module_& m) {
  m.def("isnumber", [](py::handle obj) { return isnumber(obj); },
        "isnumber(obj)\n--\n\nCheck if an object is a number.", py::arg("obj"));
}

void register_decode_text(py::module_& m) {
  m.def(
      "decode_text",
      [](py::handle data) {
        PdfInput input = pdf_input_from_py(data, "decode_text expects bytes-like object");
        // The input bytes are copied before the lock is released, so the decoding touches no
        // Python-owned memory while other threads run.
        Bytes bytes(input.bytes.view().begin(), input.bytes.view().end());
        std::string text;
        {
          py::gil_scoped_release unlocked;
          text = decode_text(bytes);
        }
        return py::str(text);
      },
      "decode_text(data)\n--\n\nDecode a PDF text string with the core library's utilities.",
      py::arg("data"));
}

void register_document_constants(py::module_& m) {
  Bytes all(256);
  // Every byte value from 0 to 255 is placed in order and decoded in one call, and the result
  // becomes the module-level PDFDocEncoding string.
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  m.attr("PDFDocEncoding") = py::str(decode_text(all));
  m.attr("INF") = py::int_(2147483647);
  m.attr("MATRIX_IDENTITY") = py::make_tuple(1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  const std::pair<const char*, const char*> keywords[] = {
      {"KEYWORD_PROC_BEGIN", "{"}, {"KEYWORD_PROC_END", "}"},   {"KEYWORD_ARRAY_BEGIN", "["},
      {"KEYWORD_ARRAY_END", "]"},  {"KEYWORD_DICT_BEGIN", "<<"}, {"KEYWORD_DICT_END", ">>"},
  };
  // The keyword constants go through the same interning as KWD.
  for (const auto& [name, word] : keywords) m.attr(name) = intern_pskeyword(as_bytes(word));
}

}  // namespace veltrin::python
