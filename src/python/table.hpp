// The table group of the module: the whole-document functions and, after them, the table
// functions, in the order the module publishes them.
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

void register_table_group(py::module_& m);

}  // namespace veltrin::python
