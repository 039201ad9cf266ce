// The document group: documents, pages, parsers, streams, keywords, literals and number trees.
#pragma once

#include <pybind11/pybind11.h>

#include "core/model/objects.hpp"

namespace veltrin::python {

namespace py = pybind11;

// Decodes a stream through the Python document it came with; TypeError when `doc` is no
// PDFDocument, ValueError "decode failed: {}" when decoding fails.
py::bytes decode_stream_with_py_doc(py::handle doc, const PDFStream& stream);

void register_document_group(py::module_& m);

}  // namespace veltrin::python
