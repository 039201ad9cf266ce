// PDF bytes handed in from Python.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "core/model/bytes.hpp"

namespace veltrin::python {

namespace py = pybind11;

struct PdfInput {
  SharedBytes bytes;
  // True when `bytes` points into the Python object's memory instead of an owned copy.
  bool shared = false;
};

// A bytes object is shared without a copy (it cannot change while the core reads it); any other
// buffer, read-only views of mutable memory included, is copied. Anything without a byte buffer
// raises TypeError `error_message`.
PdfInput pdf_input_from_py(py::handle obj,
                           const char* error_message = "data must be a bytes-like object");

// A copy of the bytes of any object that exports a buffer of byte items (bytes, bytearray, a
// memoryview of them, an array of unsigned bytes); nothing, with the Python error cleared, for
// anything else. The copy leaves the caller free to change its buffer while the core works.
std::optional<Bytes> copy_byte_buffer(py::handle obj);

struct BytesAndPath {
  Bytes bytes;
  std::optional<std::string> path;
};

// Bytes-like object, path-like object naming an existing file, or readable file object.
BytesAndPath read_bytes_and_path(py::handle obj);

}  // namespace veltrin::python
