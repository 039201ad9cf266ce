// Conversion between core values (PDFObject, PSToken) and Python objects, and the intern tables
// that give each keyword and literal name one Python object for the life of the process.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/model/objects.hpp"
#include "core/parser/tokenizer.hpp"

namespace veltrin::python {

namespace py = pybind11;

// Looks an object up by number for reference resolution; null when it cannot be had.
using ObjectLookup = std::function<std::shared_ptr<const PDFObject>(std::uint32_t objid)>;

class ConversionMemo;

struct ConvertOptions {
  bool name_as_psliteral = false;  // names as outside PSLiteral objects, else str
  bool resolve_refs = false;       // references replaced by what they point to, else PDFObjRef
  py::object py_doc;               // the Python document for PDFObjRef and PDFStream objects
  ObjectLookup lookup;             // used when resolve_refs is set
  ConversionMemo* memo = nullptr;  // the document's, when it has one; borrowed for the call
};

// Document flavour. With references resolved, each reference is followed the first time the
// call meets it and gives None afterwards; past the nesting bound it stays a PDFObjRef.
py::object pdf_object_to_py(const PDFObject& obj, const ConvertOptions& options);
// Parser flavour: names and dictionary keys as interned own literals, streams as None,
// references as PDFObjRef(None, objid, genno).
py::object pdf_object_to_py_simple(const PDFObject& obj);
py::object pstoken_to_py(const PSToken& token);

// Small value helpers shared by every binding file.
py::bytes to_py_bytes(ByteView bytes);
// UTF-8 with each invalid sequence replaced by U+FFFD.
py::str lenient_utf8(std::string_view text);
inline py::str lenient_utf8(ByteView bytes) { return lenient_utf8(as_chars(bytes)); }
// The bytes of a bytes object (borrowed from it).
ByteView bytes_view(py::handle bytes_obj);
// The UTF-8 form of a str, kept by the str itself; nothing (the error cleared) for a str that has
// none (lone surrogates).
std::optional<std::string_view> str_utf8(py::handle str);
// An integer index conversion that fits 64 bits (never a float); the Python error cleared.
std::optional<std::int64_t> index_as_i64(py::handle obj);
// A float or index conversion (an int of any size that fits a double); the error cleared.
std::optional<double> number_as_double(py::handle obj);

// A Python bool or a NumPy boolean.
bool is_bool_like(py::handle obj);
// A list, a tuple, or an instance of collections.abc.Sequence; raises what isinstance raises.
bool is_registered_sequence(py::handle obj);

// Python to core; TypeError "unsupported PDF object type" for what cannot be converted.
PDFObject py_to_pdf_object(py::handle obj);
// The same after calling the object's resolve() when it has one (a reference handed in from
// Python); a failing resolve() leaves the object as it is. Nested references stay as they are.
PDFObject py_to_pdf_object_resolving_refs(py::handle obj);

// Whether the object has the attribute; a lookup error other than AttributeError is raised.
bool has_attr(py::handle obj, const char* name);

// The name of a literal, keyword or any object whose `name` is bytes or str; never raises.
std::optional<std::string> psliteral_name(py::handle obj);
// A new outside-package PSLiteral for the name.
py::object name_to_psliteral(std::string_view name);

py::object intern_pskeyword(ByteView name);
py::object intern_psliteral(ByteView name);

// An exception instance of the outside package's class `class_name`, or ValueError(msg) when
// that class cannot be had.
py::object ps_exception(const char* class_name, const std::string& msg);
[[noreturn]] void raise_exception(py::object exc);

}  // namespace veltrin::python
