/*
 * Converts values between Python objects and the core's byte views, strings, numbers, PDF objects
 * and PS tokens. Python to core goes through py_to_pdf_object, which tests types in a fixed order
 * (None, stream, bool, integer, real, bytes, name-like, str, dict, sequence) and recurses under a
 * depth cap. Core to Python goes through pdf_object_to_py_simple and pstoken_to_py, which return
 * interned PSLiteral and PSKeyword objects, so equal names share one object. Some results are
 * built from classes in pdfminer modules, imported at the call.
 */
#include "python/convert.hpp"

#include <string>
#include <unordered_map>

#include "core/limits.hpp"
#include "python/objects.hpp"

namespace veltrin::python {

// The bytes are copied into a new Python object, so the view need not outlive the call.
py::bytes to_py_bytes(ByteView bytes) {
  return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// With the "replace" handler, each invalid UTF-8 sequence becomes U+FFFD instead of failing, so
// quoted parser bytes of any kind can be shown.
py::str lenient_utf8(std::string_view text) {
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

// The view points into the bytes object's own buffer and is valid only while that object lives; a
// non-bytes argument raises TypeError.
ByteView bytes_view(py::handle bytes_obj) {
  char* buf = nullptr;
  Py_ssize_t len = 0;
  if (PyBytes_AsStringAndSize(bytes_obj.ptr(), &buf, &len) != 0) throw py::error_already_set();
  return ByteView(reinterpret_cast<const std::uint8_t*>(buf), static_cast<std::size_t>(len));
}

// The view points at the UTF-8 form cached inside the str, so it lives as long as the str; a str
// with lone surrogates has no such form and gives nullopt with the error cleared.
std::optional<std::string_view> str_utf8(py::handle str) {
  Py_ssize_t len = 0;
  const char* text = PyUnicode_AsUTF8AndSize(str.ptr(), &len);
  if (text == nullptr) {
    PyErr_Clear();
    return std::nullopt;
  }
  return std::string_view(text, static_cast<std::size_t>(len));
}

// Anything with __index__ is accepted; a value outside the signed 64-bit range, such as 2**63,
// sets `overflow` and gives nullopt instead of wrapping.
std::optional<std::int64_t> index_as_i64(py::handle obj) {
  if (!PyIndex_Check(obj.ptr()) || PyFloat_Check(obj.ptr())) return std::nullopt;
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(obj.ptr()));
  if (!index) {
    PyErr_Clear();
    return std::nullopt;
  }
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if ((v == -1 && PyErr_Occurred()) || overflow != 0) {
    PyErr_Clear();
    return std::nullopt;
  }
  return v;
}

// Accepts floats, index-capable objects and any type with __float__; an int too large for a double
// raises OverflowError inside the conversion, which is cleared into nullopt.
std::optional<double> number_as_double(py::handle obj) {
  PyObject* p = obj.ptr();
  const bool float_like = PyFloat_Check(p) || PyIndex_Check(p) ||
                          (Py_TYPE(p)->tp_as_number != nullptr &&
                           Py_TYPE(p)->tp_as_number->nb_float != nullptr);
  if (!float_like) return std::nullopt;
  const double d = PyFloat_AsDouble(p);
  if (d == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    return std::nullopt;
  }
  return d;
}

namespace {

// The module is imported at each call, so a missing pdfminer surfaces as ImportError at the point
// of use.
py::object outside_class(const char* module, const char* name) {
  return py::module_::import(module).attr(name);
}

// The interned object for a name, made on first use; the tables are only touched with the
// interpreter lock held and never shrink.
template <typename T>
py::object intern(std::unordered_map<std::string, PyObject*>& table, ByteView name) {
  std::string key(reinterpret_cast<const char*>(name.data()), name.size());
  if (auto it = table.find(key); it != table.end()) return py::reinterpret_borrow<py::object>(it->second);
  // inc_ref gives the table its own reference, which is never released, so an interned object
  // lives for the rest of the process and later lookups only borrow it.
  py::object created = py::cast(T{Bytes(name.begin(), name.end())});
  table.emplace(std::move(key), created.inc_ref().ptr());
  return created;
}

// Allocated and never freed, so no destructor runs at exit and tries to drop the stored references
// after the interpreter is gone.
std::unordered_map<std::string, PyObject*>& keyword_table() {
  static auto* table = new std::unordered_map<std::string, PyObject*>();
  return *table;
}
std::unordered_map<std::string, PyObject*>& literal_table() {
  static auto* table = new std::unordered_map<std::string, PyObject*>();
  return *table;
}

[[noreturn]] void unsupported() { throw py::type_error("unsupported PDF object type"); }

PDFObject py_to_pdf_object_at(py::handle obj, std::size_t depth) {
  // `depth` counts containers entered, so a list holding itself stops here instead of recursing
  // until the stack runs out.
  if (depth > limits::kMaxNestingDepth) {
    throw py::value_error("PDF object nesting too deep (a container that contains itself?)");
  }
  PyObject* p = obj.ptr();
  if (p == Py_None) return PDFObject::null();
  if (py::isinstance<PyPDFStream>(obj)) return PDFObject::stream(obj.cast<const PyPDFStream&>().stream);
  // Tested before the integer case: bool has __index__, so True would otherwise become the integer
  // 1.
  if (is_bool_like(obj)) {
    const int truth = PyObject_IsTrue(p);
    if (truth < 0) throw py::error_already_set();
    return PDFObject::boolean(truth == 1);
  }
  // An int too large for 64 bits fails the first test and becomes a real.
  if (auto i = index_as_i64(obj)) return PDFObject::integer(*i);
  if (auto d = number_as_double(obj)) return PDFObject::real(*d);
  if (PyBytes_Check(p)) {
    const ByteView b = bytes_view(obj);
    return PDFObject::string(Bytes(b.begin(), b.end()));
  }
  if (auto name = psliteral_name(obj)) return PDFObject::name(std::move(*name));
  if (PyUnicode_Check(p)) {
    // Lone surrogates have no UTF-8 form; never take such a str apart as a sequence.
    const auto text = str_utf8(obj);
    if (!text) unsupported();
    return PDFObject::name(std::string(*text));
  }
  if (PyDict_Check(p)) {
    PDFDict dict;
    // A snapshot of the items: converting a value may run Python code that changes the dict,
    // and iterating a changed dict would read entries that are gone.
    py::list items = py::reinterpret_steal<py::list>(PyDict_Items(p));
    if (!items) throw py::error_already_set();
    for (py::handle item : items) {
      py::handle key_obj = PyTuple_GET_ITEM(item.ptr(), 0);
      py::handle value = PyTuple_GET_ITEM(item.ptr(), 1);
      // Keys are checked before any value is converted, so a non-str key fails even when the
      // dict's values are fine.
      if (!PyUnicode_Check(key_obj.ptr())) throw py::type_error("dict keys must be str");
      auto key = key_obj.cast<std::string>();
      dict.insert_or_assign(std::move(key), py_to_pdf_object_at(value, depth + 1));
    }
    return PDFObject::dict(std::move(dict));
  }
  // Reached only after the bytes and str cases, which are Sequences too; other registered Sequence
  // types (e.g. a range) become arrays.
  if (PyList_Check(p) || PyTuple_Check(p) || is_registered_sequence(obj)) {
    const Py_ssize_t n = PySequence_Length(p);
    if (n < 0) throw py::error_already_set();
    PDFArray array;
    array.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
      // The length was read once; a sequence that shrinks while its items are converted makes
      // GetItem fail, and that error is raised.
      py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(p, i));
      if (!item) throw py::error_already_set();
      array.push_back(py_to_pdf_object_at(item, depth + 1));
    }
    return PDFObject::array(std::move(array));
  }
  unsupported();
}

}  // namespace

// Matched by type name, so numpy is never imported here.
bool is_bool_like(py::handle obj) {
  if (PyBool_Check(obj.ptr())) return true;
  const std::string_view type_name = Py_TYPE(obj.ptr())->tp_name;
  return type_name == "numpy.bool_" || type_name == "numpy.bool";
}

bool is_registered_sequence(py::handle obj) {
  // The ABC is fetched once and its reference kept for the process; virtual subclasses registered
  // with it count as well as real ones.
  static PyObject* sequence_abc = [] {
    py::object abc = py::module_::import("collections.abc").attr("Sequence");
    return abc.release().ptr();
  }();
  const int r = PyObject_IsInstance(obj.ptr(), sequence_abc);
  if (r < 0) throw py::error_already_set();
  return r == 1;
}

py::object intern_pskeyword(ByteView name) { return intern<PyPSKeyword>(keyword_table(), name); }
py::object intern_psliteral(ByteView name) { return intern<PyPSLiteral>(literal_table(), name); }

// Unlike intern_psliteral, this builds a new object of pdfminer's own PSLiteral class on every
// call.
py::object name_to_psliteral(std::string_view name) {
  return outside_class("pdfminer.psparser", "PSLiteral")(to_py_bytes(as_bytes(name)));
}

// When the pdfminer class cannot be imported or constructed, a ValueError with the same message is
// returned instead, so the caller always gets an exception object to raise.
py::object ps_exception(const char* class_name, const std::string& msg) {
  try {
    return outside_class("pdfminer.psexceptions", class_name)(msg);
  } catch (py::error_already_set&) {
    return py::reinterpret_borrow<py::object>(PyExc_ValueError)(msg);
  }
}

// The instance is raised with its own type as the exception class.
void raise_exception(py::object exc) {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc.ptr())), exc.ptr());
  throw py::error_already_set();
}

std::optional<std::string> psliteral_name(py::handle obj) {
  const Bytes* bytes = nullptr;
  if (py::isinstance<PyPSLiteral>(obj)) bytes = &obj.cast<const PyPSLiteral&>().name;
  if (py::isinstance<PyPSKeyword>(obj)) bytes = &obj.cast<const PyPSKeyword&>().name;
  if (bytes) return lenient_utf8(*bytes).cast<std::string>();
  PyObject* attr = PyObject_GetAttrString(obj.ptr(), "name");
  if (attr == nullptr) {
    PyErr_Clear();
    return std::nullopt;
  }
  py::object name = py::reinterpret_steal<py::object>(attr);
  if (PyBytes_Check(attr)) return lenient_utf8(bytes_view(name)).cast<std::string>();
  if (PyUnicode_Check(attr)) {
    if (auto text = str_utf8(name)) return std::string(*text);
  }
  return std::nullopt;
}

// Streams become None just like null, names become interned PSLiteral objects, and references
// become pdfminer PDFObjRef objects with None as their first constructor argument.
py::object pdf_object_to_py_simple(const PDFObject& obj) {
  using Type = PDFObject::Type;
  switch (obj.type()) {
    case Type::Null:
    case Type::Stream: return py::none();
    case Type::Bool: return py::bool_(*obj.bool_if());
    case Type::Int: return py::int_(*obj.int_if());
    case Type::Real: return py::float_(*obj.real_if());
    case Type::Name: return intern_psliteral(as_bytes(*obj.name_if()));
    case Type::String: return to_py_bytes(*obj.string_if());
    case Type::Array: {
      const auto& array = *obj.array_if();
      py::list out(array.size());
      for (std::size_t i = 0; i < array.size(); ++i) out[i] = pdf_object_to_py_simple(array[i]);
      return out;
    }
    case Type::Dict: {
      py::dict out;
      for (const auto& [key, value] : *obj.dict_if()) {
        out[intern_psliteral(as_bytes(key))] = pdf_object_to_py_simple(value);
      }
      return out;
    }
    case Type::Ref: {
      const PDFObjRef ref = *obj.ref_if();
      return outside_class("pdfminer.pdftypes", "PDFObjRef")(py::none(), ref.objid, ref.genno);
    }
  }
  return py::none();
}

py::object pstoken_to_py(const PSToken& token) {
  using Type = PSToken::Type;
  switch (token.type()) {
    case Type::Int: return py::int_(*token.int_if());
    case Type::Real: return py::float_(*token.real_if());
    case Type::Bool: return py::bool_(*token.bool_if());
    case Type::Literal: return intern_psliteral(as_bytes(token.literal_if()->name()));
    case Type::Keyword: return intern_pskeyword(token.keyword_if()->as_bytes());
    case Type::String: return to_py_bytes(*token.string_if());
    case Type::Array: {
      const auto& array = *token.array_if();
      py::list out(array.size());
      for (std::size_t i = 0; i < array.size(); ++i) out[i] = pstoken_to_py(array[i]);
      return out;
    }
    case Type::Dict: {
      py::dict out;
      // Dict keys become lenient str here, whereas pdf_object_to_py_simple makes them interned
      // PSLiteral keys.
      for (const auto& [key, value] : *token.dict_if()) out[lenient_utf8(key)] = pstoken_to_py(value);
      return out;
    }
  }
  return py::none();
}

PDFObject py_to_pdf_object(py::handle obj) { return py_to_pdf_object_at(obj, 0); }

// An object with resolve() is replaced by its result; if resolve raises, the error is dropped and
// the object itself is converted, and a resolve returning None converts to null.
PDFObject py_to_pdf_object_resolving_refs(py::handle obj) {
  if (has_attr(obj, "resolve")) {
    py::object resolved;
    try {
      resolved = obj.attr("resolve")();
    } catch (py::error_already_set&) {
      // An unresolvable reference converts as the object itself.
    }
    if (resolved) return py_to_pdf_object(resolved);
  }
  return py_to_pdf_object(obj);
}

// Only AttributeError means absent; any other error raised while reading the attribute, such as
// one from a property, propagates to the caller.
bool has_attr(py::handle obj, const char* name) {
  PyObject* value = PyObject_GetAttrString(obj.ptr(), name);
  if (value != nullptr) {
    Py_DECREF(value);
    return true;
  }
  if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
  PyErr_Clear();
  return false;
}

}  // namespace veltrin::python
