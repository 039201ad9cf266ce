// The converter classes: the text, XML, HTML and hOCR writers and the tag writer over a Python
// file object. Each method raises the first exception that the file object's write or flush
// raised during the call, after which nothing more of the call's output was written.
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

// TextConverter, HTMLConverter, XMLConverter, HOCRConverter, TagExtractor, in that order.
void register_converter_classes(py::module_& m);

// TagExtractor alone (the last of the converter classes).
void register_tag_extractor_class(py::module_& m);

}  // namespace veltrin::python
