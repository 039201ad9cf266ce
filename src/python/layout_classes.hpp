// The layout classes as Python sees them, added to the module one by one in the order
// register_layout_group publishes them.
#pragma once

#include <pybind11/pybind11.h>

#include "core/utils/geometry.hpp"
#include "python/layout_items.hpp"
#include "python/layout_values.hpp"

namespace veltrin::python {

namespace py = pybind11;

inline constexpr const char* kBBoxDoc = "Get bounding box as (x0, y0, x1, y1)";

// bbox, x0, y0, x1, y1, width and height, each computed from the stored box at every read;
// `bbox_doc` is the bbox attribute's docstring, or null for none.
template <typename T, typename BoxOf>
void def_box_attrs(py::class_<T>& cls, BoxOf box_of, const char* bbox_doc) {
  auto getter = [&cls](const char* name, const char* doc, auto fn) {
    if (doc != nullptr) {
      cls.def_property_readonly(name, fn, doc);
    } else {
      cls.def_property_readonly(name, fn);
    }
  };
  getter("bbox", bbox_doc, [box_of](const T& self) { return py_box(box_of(self)); });
  getter("x0", nullptr, [box_of](const T& self) { return box_of(self).x0; });
  getter("y0", nullptr, [box_of](const T& self) { return box_of(self).y0; });
  getter("x1", nullptr, [box_of](const T& self) { return box_of(self).x1; });
  getter("y1", nullptr, [box_of](const T& self) { return box_of(self).y1; });
  getter("width", nullptr, [box_of](const T& self) { return box_of(self).width(); });
  getter("height", nullptr, [box_of](const T& self) { return box_of(self).height(); });
}

// A new iterator object.
py::object make_layout_iter(PyLTPageIter iter);

// Each adds one class (or the four text containers, in their order) to the module.
void register_ltpage_class(py::module_& m);
void register_ltchar_class(py::module_& m);
void register_text_container_classes(py::module_& m);
void register_ltimage_class(py::module_& m);
void register_ltfigure_class(py::module_& m);
// LTRect, LTLine, LTCurve.
void register_path_classes(py::module_& m);
void register_ltanno_class(py::module_& m);

}  // namespace veltrin::python
