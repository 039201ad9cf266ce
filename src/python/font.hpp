// The font group: the CMap classes, PDFCIDFont, PDFFont, EncodingDB and the font functions.
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

void register_font_group(py::module_& m);

}  // namespace veltrin::python
