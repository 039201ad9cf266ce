// The codec group: the stream decoders as functions, the RC4 cipher and the Group 4 fax decoder.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "core/model/bytes.hpp"

namespace veltrin::python {

namespace py = pybind11;

// A copy of a bytes-like argument; TypeError "{name} expects a bytes-like object" otherwise.
Bytes codec_bytes_arg(py::handle obj, const char* name);

// ValueError "{name} failed: decode error: decoded data exceeds {ceiling} bytes": what a decoder
// reports when its input would expand past the decoded-size ceiling.
[[noreturn]] void raise_output_too_large(const char* name);

// Adds the functions, then Arcfour, CCITTG4Parser and CCITTFaxDecoder.
void register_codec_group(py::module_& m);

// CCITTG4Parser and CCITTFaxDecoder, in this order.
void register_ccitt_classes(py::module_& m);

}  // namespace veltrin::python
