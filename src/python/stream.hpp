// The stream group: documents read page by page as iterators. The table stream is a blocking
// iterator that waits for each page's tables with the interpreter lock released.
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

void register_stream_group(py::module_& m);

}  // namespace veltrin::python
