// The graphic side of a layout page: painted paths (curves, lines, rectangles), image placements
// and figures. Paths can also be made from Python; only their dash pattern and original path can
// be replaced afterwards.
#include <cmath>
#include <string>
#include <utility>

#include "core/utils/numfmt.hpp"
#include "python/args.hpp"
#include "python/attribute.hpp"
#include "python/layout_classes.hpp"

namespace veltrin::python {

namespace {

// str is left out because it is itself a sequence: without this check "ab" would pass as a
// sequence of two strings.
bool is_sequence_not_str(py::handle value) {
  return !PyUnicode_Check(value.ptr()) && PySequence_Check(value.ptr()) == 1;
}

// The items of a sequence other than a str; nothing for anything else.
std::optional<py::list> sequence_items(py::handle value) {
  if (!is_sequence_not_str(value)) return std::nullopt;
  // PySequence_List returns a new reference, which is stolen below; if building the list raises,
  // the error is cleared and the value counts as no sequence.
  PyObject* list = PySequence_List(value.ptr());
  if (list == nullptr) {
    PyErr_Clear();
    return std::nullopt;
  }
  return py::reinterpret_steal<py::list>(list);
}

std::optional<double> as_float(py::handle value) {
  // PyFloat_AsDouble also converts ints and other numbers. Since -1.0 is both a valid result and
  // its error signal, only a pending error means failure.
  const double d = PyFloat_AsDouble(value.ptr());
  if (d == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    return std::nullopt;
  }
  return d;
}

std::optional<Point> as_point(py::handle value) {
  std::optional<std::array<double, 2>> p = float_tuple<2>(value);
  if (!p) return std::nullopt;
  return Point{(*p)[0], (*p)[1]};
}

// The items of a sequence other than a str, each converted by `convert`; nothing when the value
// is no such sequence or an item does not convert.
template <typename T>
std::optional<std::vector<T>> sequence_of(py::handle value,
                                          std::optional<T> (*convert)(py::handle)) {
  // One bad item refuses the whole sequence: [1.0, "x"] gives nothing, not [1.0].
  std::optional<py::list> items = sequence_items(value);
  if (!items) return std::nullopt;
  std::vector<T> out;
  out.reserve(items->size());
  for (py::handle item : *items) {
    std::optional<T> converted = convert(item);
    if (!converted) return std::nullopt;
    out.push_back(*converted);
  }
  return out;
}

std::optional<std::vector<double>> float_sequence(py::handle value) {
  return sequence_of<double>(value, as_float);
}

std::optional<std::vector<Point>> point_sequence(py::handle value) {
  return sequence_of<Point>(value, as_point);
}

// A colour: a sequence of floats, or one float standing for itself; anything else is no colour.
std::optional<ColorComponents> parse_color(py::handle value) {
  if (value.is_none()) return std::nullopt;
  // A sequence is tried first: (0.5, 0.2, 0.1) gives three components, 0.3 gives one, and "red",
  // being a str, gives no colour.
  if (std::optional<std::vector<double>> values = float_sequence(value)) {
    return ColorComponents(values->begin(), values->end());
  }
  if (std::optional<double> d = as_float(value)) return ColorComponents{*d};
  return std::nullopt;
}

// A (pattern, phase) tuple; nothing when the value is no such tuple.
std::optional<DashingStyle> dashing_of(py::handle value) {
  PyObject* p = value.ptr();
  // Only a tuple of exactly two items is accepted, so a list [pattern, phase] or a three-tuple is
  // refused; the items are borrowed references.
  if (!PyTuple_Check(p) || PyTuple_GET_SIZE(p) != 2) return std::nullopt;
  std::optional<std::vector<double>> pattern = float_sequence(PyTuple_GET_ITEM(p, 0));
  std::optional<double> phase = as_float(PyTuple_GET_ITEM(p, 1));
  if (!pattern || !phase) return std::nullopt;
  return DashingStyle{std::move(*pattern), *phase};
}

// Constructors take a bad dash pattern silently.
std::optional<DashingStyle> parse_dashing(py::handle value) {
  // None and a malformed value both give no dashing; only the dashing_style setter raises on a bad
  // value.
  if (value.is_none()) return std::nullopt;
  return dashing_of(value);
}

[[noreturn]] void original_path_type_error(const std::string& message) {
  throw py::type_error(message);
}

// A value that is not a pair of numbers raises, and the message names its type.
Point original_path_point(py::handle value) {
  std::optional<Point> p = as_point(value);
  if (!p) {
    original_path_type_error(
        std::string("original_path point must be a tuple of two numbers, not ") +
        Py_TYPE(value.ptr())->tp_name);
  }
  return *p;
}

// Three forms are taken: ("m", (x, y)), ("c", [p1, p2, p3]) and ("c", p1, p2, p3). A command
// alone, such as ("h",), gives no points, and any malformed part raises TypeError.
PyPathSegment original_path_segment(py::handle value) {
  std::optional<py::list> items = sequence_items(value);
  if (!items) {
    original_path_type_error(std::string("original_path segment must be a sequence, not ") +
                             Py_TYPE(value.ptr())->tp_name);
  }
  if (items->empty()) {
    original_path_type_error("original_path segment must contain at least a command");
  }
  py::handle command = (*items)[0];
  if (!PyUnicode_Check(command.ptr())) {
    original_path_type_error(std::string("original_path command must be a str, not ") +
                             Py_TYPE(command.ptr())->tp_name);
  }
  // The empty command and the longer command get separate messages, checked in that order.
  const Py_ssize_t length = PyUnicode_GetLength(command.ptr());
  if (length == 0) original_path_type_error("original_path command cannot be empty");
  if (length != 1) original_path_type_error("original_path command must be a single character");
  PyPathSegment segment;
  // Any code point is kept here; path_to_core turns one above ASCII into '?' when the path goes
  // back to the core.
  segment.op = PyUnicode_ReadChar(command.ptr(), 0);
  // With exactly two items, the second may be a list of points or a single point: (1.0, 2.0) fails
  // as a point sequence because 1.0 is no point, so it is read as one point.
  if (items->size() == 2) {
    py::handle points = (*items)[1];
    if (std::optional<std::vector<Point>> many = point_sequence(points)) {
      segment.points = std::move(*many);
    } else {
      segment.points.push_back(original_path_point(points));
    }
  } else {
    for (std::size_t i = 1; i < items->size(); ++i) {
      segment.points.push_back(original_path_point((*items)[i]));
    }
  }
  return segment;
}

// Every segment is converted before the path is replaced: a refused value leaves the old one.
std::optional<PyOriginalPath> parse_original_path(py::handle value) {
  // None clears the path; any other value that is not a sequence, a str included, raises.
  if (value.is_none()) return std::nullopt;
  std::optional<py::list> segments = sequence_items(value);
  if (!segments) {
    original_path_type_error(std::string("original_path must be a sequence of segments, not ") +
                             Py_TYPE(value.ptr())->tp_name);
  }
  PyOriginalPath out;
  out.reserve(segments->size());
  for (py::handle segment : *segments) out.push_back(original_path_segment(segment));
  return out;
}

// The arguments the three path constructors share, converted in parameter order.
struct PathArgs {
  PyPathCommon common;
  std::vector<Point> pts;
  bool evenodd = false;

  // Arguments are converted in parameter order, so the first bad one raises; the colours and the
  // dash pattern never raise, and a bad value leaves them unset.
  PathArgs(py::handle linewidth, py::handle pts_arg, py::handle stroke, py::handle fill,
           py::handle evenodd_arg, py::handle stroking_color, py::handle non_stroking_color,
           py::handle dashing) {
    common.linewidth = arg_double(linewidth, "linewidth");
    std::optional<std::vector<Point>> points = point_sequence(pts_arg);
    // pts must convert as a whole; a single bad point raises, naming pts.
    if (!points) raise_type_error("pts", "a sequence of (x, y) tuples", pts_arg);
    pts = std::move(*points);
    common.stroke = arg_bool(stroke, "stroke");
    common.fill = arg_bool(fill, "fill");
    evenodd = arg_bool(evenodd_arg, "evenodd");
    common.stroking_color = parse_color(stroking_color);
    common.non_stroking_color = parse_color(non_stroking_color);
    common.dashing_style = parse_dashing(dashing);
  }
};

// The extent of the points; all zero without points.
Rect points_box(const std::vector<Point>& pts) {
  // Points (3, 1) and (0, 4) give the box (0, 1, 3, 4); the first point seeds the box, so no
  // sentinel values are needed.
  if (pts.empty()) return {};
  Rect box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const Point& p : pts) {
    box.x0 = std::fmin(box.x0, p.x);
    box.y0 = std::fmin(box.y0, p.y);
    box.x1 = std::fmax(box.x1, p.x);
    box.y1 = std::fmax(box.y1, p.y);
  }
  return box;
}

// The attributes the three path classes share, after their own leading ones.
template <typename T>
void def_path_attrs(py::class_<T>& cls) {
  cls.def_property_readonly(
         "linewidth", [](const T& self) { return self.path.linewidth; }, "Line width")
      .def_property_readonly(
          "stroke", [](const T& self) { return self.path.stroke; }, "Whether the path is stroked")
      .def_property_readonly(
          "fill", [](const T& self) { return self.path.fill; }, "Whether the path is filled");
  if constexpr (std::is_same_v<T, PyLTCurve>) {
    cls.def_property_readonly(
        "evenodd", [](const T& self) { return self.evenodd; }, "Even-odd fill rule");
  }
  cls.def_property_readonly(
         "non_stroking_color",
         [](const T& self) { return py_color_list(self.path.non_stroking_color); },
         "Non-stroking (fill) color")
      .def_property_readonly(
          "stroking_color",
          [](const T& self) { return py_color_list(self.path.stroking_color); },
          "Stroking color");
  def_attribute(
      cls, "dashing_style", [](const T& self) { return py_dashing(self.path.dashing_style); },
      [](T& self, py::handle value) {
        // Unlike the constructor, the setter refuses a malformed value instead of dropping it, and
        // None clears the dashing.
        if (value.is_none()) {
          self.path.dashing_style.reset();
          return;
        }
        std::optional<DashingStyle> dashing = dashing_of(value);
        if (!dashing) raise_type_error("dashing_style", "a (pattern, phase) tuple", value);
        self.path.dashing_style = std::move(dashing);
      },
      "Dashing style: (pattern, phase)");
  // mcid and tag are read-only, and a path made from Python has neither, since PathArgs never sets
  // them.
  cls.def_property_readonly(
         "mcid", [](const T& self) { return py_opt_int(self.path.mcid); }, "Marked Content ID")
      .def_property_readonly(
          "tag", [](const T& self) { return py_opt_text(self.path.tag); }, "Marked Content tag");
  def_attribute(
      cls, "original_path",
      [](const T& self) { return py_original_path(self.path.original_path); },
      [](T& self, py::handle value) { self.path.original_path = parse_original_path(value); });
}

// The parameters after the opening parenthesis, to the end of the signature line.
constexpr const char* kPathParams =
    "linewidth, pts, stroke=False, fill=False, evenodd=False, stroking_color=None, "
    "non_stroking_color=None, dashing=None)\n--\n\n";

// A path class with its constructor and box attributes; `build` makes the value from the
// converted arguments. The class's own leading attributes and the shared ones follow.
template <typename T, typename Build>
py::class_<T> path_class(py::module_& m, const char* name, const char* doc, Build build) {
  // The class doc opens with a signature line ending in "--" and a blank line, the form CPython
  // reads as the text signature, e.g. "LTRect(linewidth, pts, ...)".
  const std::string class_doc = std::string(name) + "(" + kPathParams + doc;
  const std::string init_doc = std::string("__init__(self, ") + kPathParams;
  py::class_<T> cls(m, name, class_doc.c_str(), py::dynamic_attr());
  // Every argument arrives as a raw handle, so PathArgs does all the conversion and reports its
  // own errors; the defaults mirror the signature line.
  cls.def(py::init([build](py::handle linewidth, py::handle pts, py::handle stroke,
                           py::handle fill, py::handle evenodd, py::handle stroking_color,
                           py::handle non_stroking_color, py::handle dashing) {
            return build(PathArgs(linewidth, pts, stroke, fill, evenodd, stroking_color,
                                  non_stroking_color, dashing));
          }),
          init_doc.c_str(), py::arg("linewidth"), py::arg("pts"), py::arg("stroke") = false,
          py::arg("fill") = false, py::arg("evenodd") = false,
          py::arg("stroking_color") = py::none(), py::arg("non_stroking_color") = py::none(),
          py::arg("dashing") = py::none());
  // The box attributes read path.bbox, which `build` has filled from the points.
  def_box_attrs(cls, [](const T& self) -> const Rect& { return self.path.bbox; }, kBBoxDoc);
  return cls;
}

}  // namespace

void register_ltimage_class(py::module_& m) {
  // py::dynamic_attr gives instances a __dict__, so Python code can attach its own attributes; the
  // bbox attribute below gets no docstring.
  py::class_<PyLTImage> cls(m, "LTImage", "Layout image.", py::dynamic_attr());
  def_box_attrs(cls, [](const PyLTImage& self) -> const Rect& { return self.bbox; }, nullptr);
  cls.def_property_readonly("name", [](const PyLTImage& self) { return py_text(self.name); })
      .def_property_readonly("srcsize",
                             [](const PyLTImage& self) { return py_srcsize(self.srcsize); })
      .def_property_readonly("imagemask", [](const PyLTImage& self) { return self.imagemask; })
      .def_property_readonly("bits", [](const PyLTImage& self) { return self.bits; })
      .def_property_readonly("colorspace",
                             [](const PyLTImage& self) { return py_str_list(self.colorspace); });
}

void register_ltfigure_class(py::module_& m) {
  py::class_<PyLTFigure> cls(m, "LTFigure", "Layout figure (Form XObject).", py::dynamic_attr());
  def_box_attrs(
      cls, [](const PyLTFigure& self) { return self.core->container.component.bbox(); }, nullptr);
  cls.def_property_readonly("name",
                            [](const PyLTFigure& self) { return py_text(self.core->name); })
      .def_property_readonly("matrix",
                             [](const PyLTFigure& self) { return py_matrix(self.core->matrix); })
      .def("__len__", [](const PyLTFigure& self) { return self.core->container.items.size(); })
      .def("__iter__", [](const PyLTFigure& self) { return make_layout_iter({self.core, 0}); });
}

void register_path_classes(py::module_& m) {
  auto rect = path_class<PyLTRect>(m, "LTRect", "Layout rectangle - a rectangle in the PDF.",
                                   [](PathArgs args) {
                                     // A rectangle keeps only the extent of its points, not the
                                     // points themselves.
                                     args.common.bbox = points_box(args.pts);
                                     return PyLTRect{std::move(args.common)};
                                   });
  def_path_attrs(rect);
  rect.def("__repr__", [](const PyLTRect& self) {
    return "LTRect(bbox=" + repr_box(self.path.bbox) +
           ", linewidth=" + format_float_display(self.path.linewidth) + ")";
  });

  auto line = path_class<PyLTLine>(m, "LTLine", "Layout line - a straight line in the PDF.",
                                   [](PathArgs args) {
                                     PyLTLine out{std::move(args.common), {}, {}};
                                     // With no points, both ends stay at the default Point; one
                                     // point gives p1 = p0; points past the second are ignored.
                                     // For example, [(0, 0), (5, 2), (9, 9)] gives p0 (0, 0), p1
                                     // (5, 2) and bbox (0, 0, 5, 2).
                                     if (!args.pts.empty()) out.p0 = args.pts[0];
                                     out.p1 = args.pts.size() > 1 ? args.pts[1] : out.p0;
                                     out.path.bbox = points_box({out.p0, out.p1});
                                     return out;
                                   });
  // The pts list is rebuilt from p0 and p1 at each read.
  line.def_property_readonly(
          "p0", [](const PyLTLine& self) { return py_point(self.p0); }, "Start point")
      .def_property_readonly(
          "p1", [](const PyLTLine& self) { return py_point(self.p1); }, "End point")
      .def_property_readonly(
          "pts", [](const PyLTLine& self) { return py_points({self.p0, self.p1}); },
          "Get the points [p0, p1] as a list, for compatibility with pdfminer's LTLine");
  def_path_attrs(line);
  line.def("__repr__", [](const PyLTLine& self) {
    return "LTLine(p0=" + repr_point(self.p0) + ", p1=" + repr_point(self.p1) + ")";
  });

  auto curve = path_class<PyLTCurve>(m, "LTCurve", "Python wrapper for LTCurve", [](PathArgs args) {
    // A curve keeps every point, and its box spans all of them.
    args.common.bbox = points_box(args.pts);
    return PyLTCurve{std::move(args.common), std::move(args.pts), args.evenodd};
  });
  curve.def_property_readonly(
      "pts", [](const PyLTCurve& self) { return py_points(self.pts); }, "Control points");
  def_path_attrs(curve);
  curve.def("__repr__", [](const PyLTCurve& self) {
    std::string out = "LTCurve(pts=";
    // The repr shows the point count, not the points: four points give "LTCurve(pts=4)".
    append_int(out, static_cast<std::int64_t>(self.pts.size()));
    return out + ")";
  });
}

}  // namespace veltrin::python
