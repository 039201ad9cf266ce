// The whole-document functions: a document given as bytes or as a path, run through the core's
// whole-document entry points with the interpreter lock released.
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

// extract_text and extract_text_from_path, in that order.
void register_text_functions(py::module_& m);

}  // namespace veltrin::python
