// The utility group: matrix helpers, number and text formatting, AES padding, and Plane.
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

// Adds the functions, then the class Plane.
void register_utils_group(py::module_& m);

// Plane, the spatial index of Python objects by their boxes (its iterator type stays out of the
// module).
void register_plane_class(py::module_& m);

}  // namespace veltrin::python
