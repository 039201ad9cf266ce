// PDFPage and PDFResourceManager.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin::python {

namespace py = pybind11;

// The Python view of one core page: plain facts copied at construction, the converted
// dictionaries built on first access and kept (guarded by the interpreter lock alone).
struct PyPDFPage {
  std::uint32_t pageid = 0;
  std::optional<Rect> mediabox, cropbox, bleedbox, trimbox, artbox;
  std::int64_t rotate = 0;
  std::optional<std::string> label;
  std::shared_ptr<const PDFPage> core;
  PDFDocument::Ptr doc;
  py::object annots_list;
  py::object attrs_dict;
  py::object resources_dict;
  py::object py_doc;

  static PyPDFPage from_core(std::shared_ptr<const PDFPage> core, PDFDocument::Ptr doc,
                             py::object py_doc);
  std::vector<Bytes> core_contents() const;
};

void register_resource_manager_class(py::module_& m);
void register_page_class(py::module_& m);

}  // namespace veltrin::python
