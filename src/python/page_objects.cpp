#include "python/page_objects.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/layout/table/edges.hpp"
#include "core/utils/text.hpp"
#include "python/convert.hpp"
#include "python/table_settings.hpp"

namespace veltrin::python {

namespace {

using table::CharObj;
using table::EdgeObj;
using table::Orientation;

// The item keys as interned str objects, made once: every character dict is looked up nine
// times, and a lookup by a ready str skips building and hashing a new one.
struct ItemKeys {
  PyObject* text;
  PyObject* x0;
  PyObject* x1;
  PyObject* top;
  PyObject* bottom;
  PyObject* doctop;
  PyObject* width;
  PyObject* height;
  PyObject* size;
  PyObject* upright;
  PyObject* pts;
  PyObject* path;
};

// Leaked with the interpreter's other immortal strings; only ever read after it is built.
const ItemKeys& item_keys() {
  static const ItemKeys keys = [] {
    auto key = [](const char* name) {
      PyObject* s = PyUnicode_InternFromString(name);
      if (s == nullptr) throw py::error_already_set();
      return s;
    };
    return ItemKeys{key("text"),  key("x0"),     key("x1"),    key("top"),
                    key("bottom"), key("doctop"), key("width"), key("height"),
                    key("size"),  key("upright"), key("pts"),   key("path")};
  }();
  return keys;
}

// The item's value under `key`, or a null object; a failing lookup counts as missing.
py::object item_get(py::handle item, PyObject* key) {
  PyObject* value = PyDict_GetItemWithError(item.ptr(), key);
  if (value == nullptr) PyErr_Clear();
  return py::reinterpret_borrow<py::object>(value);
}

// The number-or-absent rule: missing, or not convertible to a float, is absent.
std::optional<double> item_f64(py::handle item, PyObject* key) {
  py::object value = item_get(item, key);
  if (!value) return std::nullopt;
  return number_as_double(value);
}

struct Box {
  double x0, x1, top, bottom;
};

std::optional<Box> item_box(py::handle item, const ItemKeys& k) {
  const std::optional<double> x0 = item_f64(item, k.x0);
  const std::optional<double> x1 = item_f64(item, k.x1);
  const std::optional<double> top = item_f64(item, k.top);
  const std::optional<double> bottom = item_f64(item, k.bottom);
  if (!x0 || !x1 || !top || !bottom) return std::nullopt;
  return Box{*x0, *x1, *top, *bottom};
}

// A character's text: a str as it is, bytes decoded with invalid sequences replaced.
std::optional<std::string> item_text(py::handle item, PyObject* key) {
  py::object value = item_get(item, key);
  if (!value) return std::nullopt;
  if (PyUnicode_Check(value.ptr())) {
    std::optional<std::string_view> text = str_utf8(value);
    if (!text) return std::nullopt;
    return std::string(*text);
  }
  if (PyBytes_Check(value.ptr())) return lossy_utf8(bytes_view(value));
  return std::nullopt;
}

void read_char(py::handle item, double initial_doctop, PageArena& arena,
               std::vector<CharObj>& out) {
  const ItemKeys& k = item_keys();
  std::optional<std::string> text = item_text(item, k.text);
  if (!text) return;
  const std::optional<Box> box = item_box(item, k);
  if (!box) return;
  CharObj c;
  c.x0 = box->x0;
  c.x1 = box->x1;
  c.top = box->top;
  c.bottom = box->bottom;
  c.doctop = item_f64(item, k.doctop).value_or(box->top + initial_doctop);
  c.width = item_f64(item, k.width).value_or(std::fabs(box->x1 - box->x0));
  c.height = item_f64(item, k.height).value_or(std::fabs(box->bottom - box->top));
  c.size = item_f64(item, k.size).value_or(0.0);
  c.upright = item_get(item, k.upright).ptr() != Py_False;
  c.text = arena.intern(*text);
  out.push_back(c);
}

void read_line(py::handle item, std::vector<EdgeObj>& out) {
  const ItemKeys& k = item_keys();
  const std::optional<Box> box = item_box(item, k);
  if (!box) return;
  EdgeObj e;
  e.object_type = table::kLineEdge;
  e.x0 = box->x0;
  e.x1 = box->x1;
  e.top = box->top;
  e.bottom = box->bottom;
  e.width = item_f64(item, k.width).value_or(std::fabs(box->x1 - box->x0));
  e.height = item_f64(item, k.height).value_or(std::fabs(box->bottom - box->top));
  // A line always has an orientation: anything not flat counts as vertical.
  const bool flat = std::fabs(box->top - box->bottom) < std::numeric_limits<double>::epsilon();
  e.orientation = flat ? Orientation::Horizontal : Orientation::Vertical;
  out.push_back(e);
}

// Top, bottom, left and right side; the rectangle's own width and height are not read.
void read_rect(py::handle item, std::vector<EdgeObj>& out) {
  const std::optional<Box> box = item_box(item, item_keys());
  if (!box) return;
  const auto [x0, x1, top, bottom] = *box;
  const double w = std::fabs(x1 - x0);
  const double h = std::fabs(bottom - top);
  constexpr auto kH = Orientation::Horizontal;
  constexpr auto kV = Orientation::Vertical;
  out.push_back(EdgeObj{x0, x1, top, top, w, 0.0, kH, table::kRectEdge});
  out.push_back(EdgeObj{x0, x1, bottom, bottom, w, 0.0, kH, table::kRectEdge});
  out.push_back(EdgeObj{x0, x0, top, bottom, 0.0, h, kV, table::kRectEdge});
  out.push_back(EdgeObj{x1, x1, top, bottom, 0.0, h, kV, table::kRectEdge});
}

// "pts" when it gives two points or more, else "path".
void read_curve(py::handle item, std::vector<EdgeObj>& out) {
  const ItemKeys& k = item_keys();
  std::vector<Point> points;
  if (py::object pts = item_get(item, k.pts)) points = points_from_obj(pts);
  if (points.size() < 2) {
    points.clear();
    if (py::object path = item_get(item, k.path)) points = points_from_obj(path);
  }
  if (points.size() < 2) return;
  const std::vector<EdgeObj> edges = table::curve_to_edges(points, table::kCurveEdge);
  out.insert(out.end(), edges.begin(), edges.end());
}

// Runs `read` on every dict of the kind's sequence. A missing kind is passed over; a sequence
// whose length cannot be read counts as empty.
template <typename Read>
void read_kind(py::handle objects, const char* kind, Read&& read) {
  PyObject* value = PyDict_GetItemString(objects.ptr(), kind);
  if (value == nullptr) return;
  py::object seq = py::reinterpret_borrow<py::object>(value);
  if (!is_py_sequence(seq)) {
    throw py::value_error(std::string(kind) + " objects must be a list/tuple");
  }
  const Py_ssize_t n = PySequence_Size(seq.ptr());
  if (n < 0) {
    PyErr_Clear();
    return;
  }
  for (Py_ssize_t i = 0; i < n; ++i) {
    py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(seq.ptr(), i));
    if (!item) throw py::error_already_set();
    if (PyDict_Check(item.ptr())) read(item);
  }
}

}  // namespace

std::vector<Point> points_from_obj(py::handle value) {
  if (std::optional<std::vector<Point>> whole = point_tuples(value)) return std::move(*whole);
  std::vector<Point> points;
  bool sequence = false;
  try {
    sequence = is_py_sequence(value);
  } catch (py::error_already_set&) {
  }
  if (!sequence) return points;
  const Py_ssize_t n = PySequence_Size(value.ptr());
  for (Py_ssize_t i = 0; i < n; ++i) {
    py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(value.ptr(), i));
    if (!item) break;
    if (std::optional<Point> point = point_tuple(item)) {
      points.push_back(*point);
      continue;
    }
    // A path segment: an operator name, then its points.
    bool segment = false;
    try {
      segment = is_py_sequence(item);
    } catch (py::error_already_set&) {
    }
    if (!segment) continue;
    const Py_ssize_t m = PySequence_Size(item.ptr());
    for (Py_ssize_t j = 0; j < m; ++j) {
      py::object element = py::reinterpret_steal<py::object>(PySequence_GetItem(item.ptr(), j));
      if (!element) break;
      if (std::optional<Point> point = point_tuple(element)) points.push_back(*point);
    }
    PyErr_Clear();
  }
  PyErr_Clear();
  return points;
}

PageObjects read_page_objects(py::handle objects, double initial_doctop, PageArena& arena) {
  if (!PyDict_Check(objects.ptr())) throw py::value_error("page objects must be a dict");
  PageObjects out;
  read_kind(objects, "char",
            [&](py::handle item) { read_char(item, initial_doctop, arena, out.chars); });
  read_kind(objects, "line", [&](py::handle item) { read_line(item, out.edges); });
  read_kind(objects, "rect", [&](py::handle item) { read_rect(item, out.edges); });
  read_kind(objects, "curve", [&](py::handle item) { read_curve(item, out.edges); });
  return out;
}

}  // namespace veltrin::python
