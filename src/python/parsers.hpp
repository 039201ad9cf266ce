/*
 * Entry points that add the classes PSBaseParser, PSStackParser and PDFParser to a module.
 */
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

void register_base_parser_class(py::module_& m);
void register_stack_parser_class(py::module_& m);
void register_pdf_parser_class(py::module_& m);

}  // namespace veltrin::python
