/*
 * Builds the Python objects for layout field values through direct C-API calls, each passed
 * through steal so that a failed allocation becomes a thrown error_already_set carrying the Python
 * error. Scalars, optionals and points are made first, and the box, matrix, point-list and path
 * forms are built from them. The repr helpers instead produce C++ strings through the numfmt and
 * text utilities.
 */
#include "python/layout_values.hpp"

#include "core/utils/numfmt.hpp"
#include "core/utils/text.hpp"

namespace veltrin::python {

namespace {

// Takes ownership of a new reference; a null pointer means the C-API call failed and has already
// set the Python error, which is rethrown here.
py::object steal(PyObject* p) {
  if (p == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(p);
}

// A tuple of new floats.
template <std::size_t N>
py::object float_tuple(const double (&values)[N]) {
  py::object out = steal(PyTuple_New(N));
  for (std::size_t i = 0; i < N; ++i) {
    // PyTuple_SET_ITEM steals the reference, so release hands the float over without an extra
    // incref; this slot filling is only valid on a tuple nobody else holds yet.
    PyTuple_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), py_float(values[i]).release().ptr());
  }
  return out;
}

}  // namespace

py::object py_float(double value) { return steal(PyFloat_FromDouble(value)); }
py::object py_bool(bool value) {
  // True and False are singletons, so a borrowed reference is enough and nothing is allocated.
  return py::reinterpret_borrow<py::object>(value ? Py_True : Py_False);
}
py::object py_int(std::int64_t value) { return steal(PyLong_FromLongLong(value)); }

py::object py_text(std::string_view text) {
  return steal(
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
}

py::object py_opt_int(const std::optional<std::int32_t>& value) {
  return value ? py_int(*value) : py::none();
}

py::object py_opt_text(const std::optional<std::string>& value) {
  return value ? py_text(*value) : py::none();
}

py::object py_box(const Rect& box) { return float_tuple({box.x0, box.y0, box.x1, box.y1}); }

py::object py_matrix(const Matrix& m) { return float_tuple({m.a, m.b, m.c, m.d, m.e, m.f}); }

py::object py_point(const Point& p) { return float_tuple({p.x, p.y}); }

py::object py_points(const std::vector<Point>& pts) {
  py::object out = steal(PyList_New(static_cast<Py_ssize_t>(pts.size())));
  for (std::size_t i = 0; i < pts.size(); ++i) {
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), py_point(pts[i]).release().ptr());
  }
  return out;
}

py::object py_color_list(const std::optional<ColorComponents>& color) {
  if (!color) return py::none();
  py::object out = steal(PyList_New(static_cast<Py_ssize_t>(color->size())));
  for (std::size_t i = 0; i < color->size(); ++i) {
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), py_float((*color)[i]).release().ptr());
  }
  return out;
}

py::object py_srcsize(const ImageSrcSize& size) {
  return py::make_tuple(py_opt_int(size.first), py_opt_int(size.second));
}

py::object py_str_list(const std::vector<std::string>& items) {
  py::list out;
  for (const std::string& item : items) out.append(py_text(item));
  return out;
}

py::object py_original_path(const std::optional<PyOriginalPath>& path) {
  if (!path) return py::none();
  py::list out;
  for (const PyPathSegment& segment : *path) {
    // One slot for the command plus one per point: a segment with two points becomes (op, (x0,
    // y0), (x1, y1)).
    py::object tuple = steal(PyTuple_New(static_cast<Py_ssize_t>(segment.points.size() + 1)));
    const Py_UCS4 op = segment.op;
    // The op code point is written as a one-character str of 4-byte kind, so any code point fits.
    py::object command = steal(PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, &op, 1));
    PyTuple_SET_ITEM(tuple.ptr(), 0, command.release().ptr());
    for (std::size_t i = 0; i < segment.points.size(); ++i) {
      PyTuple_SET_ITEM(tuple.ptr(), static_cast<Py_ssize_t>(i + 1),
                       py_point(segment.points[i]).release().ptr());
    }
    out.append(std::move(tuple));
  }
  return out;
}

py::object py_dashing(const std::optional<DashingStyle>& dashing) {
  if (!dashing) return py::none();
  py::list pattern;
  for (double d : dashing->dash_array) pattern.append(py_float(d));
  // The pattern is a list and the pair a tuple, e.g. a dash array of 3 and 2 with phase 0 gives
  // ([3.0, 2.0], 0.0).
  return py::make_tuple(std::move(pattern), py_float(dashing->phase));
}

std::string repr_str(std::string_view text) {
  std::string out;
  append_quoted_debug(out, text);
  return out;
}

std::string repr_box(const Rect& box) {
  const double values[4] = {box.x0, box.y0, box.x1, box.y1};
  return format_tuple_debug(values);
}

std::string repr_point(const Point& p) {
  const double values[2] = {p.x, p.y};
  return format_tuple_debug(values);
}

}  // namespace veltrin::python
