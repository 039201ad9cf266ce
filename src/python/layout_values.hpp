// Python values of layout fields, shared by the class getters and the instance dictionaries that
// iterators fill. Every call makes new objects: nothing handed out is shared with an item.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/items.hpp"
#include "core/utils/geometry.hpp"
#include "python/layout_items.hpp"

namespace veltrin::python {

namespace py = pybind11;

py::object py_float(double value);
py::object py_bool(bool value);
py::object py_int(std::int64_t value);
// UTF-8 text; an invalid sequence becomes U+FFFD.
py::object py_text(std::string_view text);
py::object py_opt_int(const std::optional<std::int32_t>& value);
py::object py_opt_text(const std::optional<std::string>& value);

py::object py_box(const Rect& box);
py::object py_matrix(const Matrix& m);
py::object py_point(const Point& p);
py::object py_points(const std::vector<Point>& pts);
// A list of floats, or None.
py::object py_color_list(const std::optional<ColorComponents>& color);
py::object py_srcsize(const ImageSrcSize& size);
py::object py_str_list(const std::vector<std::string>& items);
// [(command, (x, y), ...), ...], or None.
py::object py_original_path(const std::optional<PyOriginalPath>& path);
// ([pattern...], phase), or None.
py::object py_dashing(const std::optional<DashingStyle>& dashing);

// The text forms of reprs.
std::string repr_str(std::string_view text);
std::string repr_box(const Rect& box);
std::string repr_point(const Point& p);

}  // namespace veltrin::python
