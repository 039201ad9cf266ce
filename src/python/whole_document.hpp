// The whole-document functions: a document given as bytes or as a path, run through the core's
// whole-document entry points with the interpreter lock released.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "core/layout/container.hpp"

namespace veltrin::python {

namespace py = pybind11;

// extract_text and extract_text_from_path, in that order.
void register_text_functions(py::module_& m);
// extract_pages, extract_pages_from_path, extract_pages_with_images,
// extract_pages_with_images_from_path, in that order.
void register_page_functions(py::module_& m);
// process_page, process_pages.
void register_processing_functions(py::module_& m);
// repair_pdf.
void register_repair_function(py::module_& m);

// Core pages as a list of LTPage objects, none of them converted yet.
py::list pages_to_py(std::vector<LTPage> pages);

}  // namespace veltrin::python
