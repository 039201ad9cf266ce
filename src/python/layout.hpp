// The layout group of the module: the layout item classes and LTPage.
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

void register_layout_group(py::module_& m);

}  // namespace veltrin::python
