// The document group: documents, pages, parsers, streams, keywords, literals and number trees.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/document/catalog.hpp"
#include "core/model/objects.hpp"
#include "python/convert.hpp"
#include "python/convert_memo.hpp"
#include "python/input.hpp"

namespace veltrin::python {

namespace py = pybind11;

struct PyPDFDocument {
  PDFDocument::Ptr inner;
  // What getobj returned for each object number: the same Python object on every call. Guarded by
  // the interpreter lock alone.
  std::unordered_map<std::uint32_t, py::object> resolved_cache;
  // Converted referenced objects, reused by later conversions that would give the same value.
  std::unique_ptr<ConversionMemo> memo = std::make_unique<ConversionMemo>();
};

// A document over PDF bytes from Python: shared bytes are opened in place, a copy from its
// bytes. ValueError "Failed to parse PDF: {}" when it does not open.
PDFDocument::Ptr open_document(PdfInput input, const std::string& password, std::size_t capacity);

// A document over the memory-mapped file at `path`. ValueError "Failed to open PDF: {}" or
// "Failed to mmap PDF: {}" with the system's error text, or "Failed to parse PDF: {}".
PDFDocument::Ptr open_document_at_path(const std::string& path, const std::string& password,
                                       std::size_t capacity);

// The core document of a `doc` argument: a PDFDocument (a subclass too), else TypeError naming
// the parameter.
const PDFDocument::Ptr& arg_document(py::handle value, const char* param = "doc");

// Resolves references through the core document.
ObjectLookup document_lookup(const PDFDocument::Ptr& doc);
// The document flavour of conversion: names as outside literals, the document handed on.
ConvertOptions document_options(py::handle py_doc, bool resolve_refs);

// Decodes a stream through the Python document it came with; TypeError when `doc` is no
// PDFDocument, ValueError "decode failed: {}" when decoding fails.
py::bytes decode_stream_with_py_doc(py::handle doc, const PDFStream& stream);

void register_document_group(py::module_& m);

}  // namespace veltrin::python
