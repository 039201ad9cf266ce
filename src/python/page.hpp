// PDFPage and PDFResourceManager.
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

void register_resource_manager_class(py::module_& m);
void register_page_class(py::module_& m);

}  // namespace veltrin::python
