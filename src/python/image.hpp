// The class ImageWriter: image export into a directory, for Python code.
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

void register_image_writer_class(py::module_& m);

}  // namespace veltrin::python
