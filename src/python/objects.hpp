// The module's own small object classes: keywords, literals and streams.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "core/model/objects.hpp"

namespace veltrin::python {

namespace py = pybind11;

// Keyword and literal names are raw bytes; identity (through interning) is their equality.
struct PyPSKeyword {
  Bytes name;
};
struct PyPSLiteral {
  Bytes name;
};

struct PyPDFStream {
  PDFStream stream;
  py::object attrs;  // the dict given or built; the same object on every access
  py::object doc;    // the document handed on, or None
};

// Name bytes of a keyword or literal argument: bytes, bytearray or a sequence of byte values as
// they are, a str as UTF-8; the str attempt's error otherwise.
Bytes ps_name_to_bytes(py::handle obj);

// The document group adds these in its own fixed order.
void register_literal_class(py::module_& m);
void register_keyword_class(py::module_& m);
void register_stream_class(py::module_& m);
void register_number_tree_class(py::module_& m);
void register_object_functions(py::module_& m);  // LIT, KWD
void register_isnumber(py::module_& m);
void register_decode_text(py::module_& m);
void register_document_constants(py::module_& m);

}  // namespace veltrin::python
