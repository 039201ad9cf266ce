/*
 * Turns the plain Python values the table functions receive into core table settings, text
 * settings, explicit lines and page geometries. parse_table_settings walks a snapshot of the
 * dict's items and sends each key to the table rules, or to apply_text_settings_from_dict for text
 * keys; a key that no rule names goes nowhere. Explicit lines and geometries are read item by item
 * from sequences, with dicts and tuples decoded by the helpers in the anonymous namespace. Each
 * value is converted by the shared argument readers under its key's name.
 */
#include "python/table_settings.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "python/args.hpp"
#include "python/convert.hpp"

namespace veltrin::python {

namespace {

using table::ExplicitLine;
using table::TableSettings;
using table::TextSettings;

// The (key, value) pairs of a dict, taken before any value is converted: a conversion runs
// Python code, which could change the dict under a running iteration.
py::list dict_items(py::handle dict) {
  PyObject* items = PyDict_Items(dict.ptr());
  if (items == nullptr) throw py::error_already_set();
  // PyDict_Items returns a new reference, so the list is stolen rather than borrowed to keep the
  // count right.
  return py::reinterpret_steal<py::list>(items);
}

std::string key_str(py::handle key, const char* what) {
  if (!PyUnicode_Check(key.ptr())) {
    throw py::type_error(std::string(what) + " keys must be str, not " +
                         Py_TYPE(key.ptr())->tp_name);
  }
  Py_ssize_t size = 0;
  // The size comes from Python, so a key with an embedded NUL keeps its full length; a str that
  // cannot be encoded as UTF-8 sets an error, which is raised here.
  const char* text = PyUnicode_AsUTF8AndSize(key.ptr(), &size);
  if (text == nullptr) throw py::error_already_set();
  return std::string(text, static_cast<std::size_t>(size));
}

// The value under `key`, or a null object when the dict has none; errors of the lookup raised.
py::object dict_lookup(py::handle dict, const char* key) {
  PyObject* value = PyDict_GetItemString(dict.ptr(), key);
  return py::reinterpret_borrow<py::object>(value);
}

// Sets one text setting; false for a key no rule names.
bool apply_text_key(TextSettings& s, const std::string& key, py::handle value) {
  // name points into key and so stays valid for the whole call; each converter gets the key itself
  // as the name for its errors.
  const char* name = key.c_str();
  if (key == "x_tolerance") {
    s.x_tolerance = arg_double(value, name);
  } else if (key == "y_tolerance") {
    s.y_tolerance = arg_double(value, name);
  } else if (key == "x_tolerance_ratio") {
    s.x_tolerance_ratio = arg_double(value, name);
  } else if (key == "y_tolerance_ratio") {
    s.y_tolerance_ratio = arg_double(value, name);
  } else if (key == "keep_blank_chars") {
    s.keep_blank_chars = arg_bool(value, name);
  } else if (key == "use_text_flow") {
    s.use_text_flow = arg_bool(value, name);
  } else if (key == "vertical_ttb") {
    s.vertical_ttb = arg_bool(value, name);
  } else if (key == "horizontal_ltr") {
    s.horizontal_ltr = arg_bool(value, name);
  } else if (key == "expand_ligatures") {
    s.expand_ligatures = arg_bool(value, name);
  } else if (key == "layout") {
    s.layout = arg_bool(value, name);
  } else if (key == "line_dir") {
    // The word is checked only after arg_str accepts the value, so a non-str is a TypeError and an
    // unknown word a ValueError.
    s.line_dir = parse_text_dir(arg_str(value, name));
  } else if (key == "char_dir") {
    s.char_dir = parse_text_dir(arg_str(value, name));
  } else if (key == "line_dir_rotated") {
    s.line_dir_rotated = parse_text_dir(arg_str(value, name));
  } else if (key == "char_dir_rotated") {
    s.char_dir_rotated = parse_text_dir(arg_str(value, name));
  } else if (key == "split_at_punctuation") {
    s.split_at_punctuation = arg_str(value, name);
  } else {
    return false;
  }
  return true;
}

// Sets one table setting other than the text ones; false for a key no rule names.
bool apply_table_key(TableSettings& s, const std::string& key, py::handle value) {
  const char* name = key.c_str();
  if (key == "vertical_strategy") {
    s.vertical_strategy = arg_str(value, name);
  } else if (key == "horizontal_strategy") {
    s.horizontal_strategy = arg_str(value, name);
  } else if (key == "snap_tolerance") {
    // The axis-free form sets both axes at once, and keys apply in dict order. snap_tolerance 3
    // followed by snap_y_tolerance 1 leaves x at 3 and y at 1; the reverse order leaves both at 3.
    s.snap_x_tolerance = s.snap_y_tolerance = arg_double(value, name);
  } else if (key == "snap_x_tolerance") {
    s.snap_x_tolerance = arg_double(value, name);
  } else if (key == "snap_y_tolerance") {
    s.snap_y_tolerance = arg_double(value, name);
  } else if (key == "join_tolerance") {
    s.join_x_tolerance = s.join_y_tolerance = arg_double(value, name);
  } else if (key == "join_x_tolerance") {
    s.join_x_tolerance = arg_double(value, name);
  } else if (key == "join_y_tolerance") {
    s.join_y_tolerance = arg_double(value, name);
  } else if (key == "intersection_tolerance") {
    s.intersection_x_tolerance = s.intersection_y_tolerance = arg_double(value, name);
  } else if (key == "intersection_x_tolerance") {
    s.intersection_x_tolerance = arg_double(value, name);
  } else if (key == "intersection_y_tolerance") {
    s.intersection_y_tolerance = arg_double(value, name);
  } else if (key == "edge_min_length") {
    s.edge_min_length = arg_double(value, name);
  } else if (key == "edge_min_length_prefilter") {
    s.edge_min_length_prefilter = arg_double(value, name);
  } else if (key == "min_words_vertical") {
    s.min_words_vertical = static_cast<std::size_t>(arg_u64(value, name));
  } else if (key == "min_words_horizontal") {
    s.min_words_horizontal = static_cast<std::size_t>(arg_u64(value, name));
  } else if (key == "explicit_vertical_lines") {
    s.explicit_vertical_lines = parse_explicit_lines(value);
  } else if (key == "explicit_horizontal_lines") {
    s.explicit_horizontal_lines = parse_explicit_lines(value);
  } else {
    return false;
  }
  return true;
}

// The number under `key` of an explicit-line dict, or nothing when it is missing or no number.
std::optional<double> number_at(py::handle dict, const char* key) {
  py::object value = dict_lookup(dict, key);
  if (!value) return std::nullopt;
  // A present value that is not a number also gives nothing, so "width": "wide" falls back to the
  // derived width below.
  return number_as_double(value);
}

// An explicit line given as a dict; nothing when the dict is to be skipped.
std::optional<ExplicitLine> explicit_line_from_dict(py::handle dict) {
  // pts comes first: when it is present, every other key of the dict is ignored and the line is a
  // curve through those points; pts that are not usable points are a TypeError, not a skip.
  if (py::object pts = dict_lookup(dict, "pts")) {
    std::optional<std::vector<Point>> points = point_tuples(pts);
    if (!points) {
      throw py::type_error(std::string("explicit line pts must be a sequence of (x, y) tuples "
                                       "of numbers, not ") +
                           Py_TYPE(pts.ptr())->tp_name);
    }
    return table::ExplicitCurve{std::move(*points)};
  }
  py::object type_obj = dict_lookup(dict, "object_type");
  std::optional<std::string_view> object_type;
  // An object_type that is not a str counts as absent, so the dict becomes an edge.
  if (type_obj && PyUnicode_Check(type_obj.ptr())) object_type = str_utf8(type_obj);
  const std::optional<double> x0 = number_at(dict, "x0");
  const std::optional<double> x1 = number_at(dict, "x1");
  const std::optional<double> top = number_at(dict, "top");
  const std::optional<double> bottom = number_at(dict, "bottom");
  // All four coordinates must be numbers; a dict lacking any of them is skipped by the caller
  // without an error.
  if (!x0 || !x1 || !top || !bottom) return std::nullopt;
  if (object_type == "rect") return table::ExplicitRect{{*x0, *top, *x1, *bottom}};

  table::EdgeObj edge;
  edge.object_type = table::kExplicitEdge;
  edge.x0 = *x0;
  edge.x1 = *x1;
  edge.top = *top;
  edge.bottom = *bottom;
  // Width and height default to the box's extent. For example, x0 10, x1 10, top 5, bottom 45
  // gives width 0 and height 40.
  edge.width = number_at(dict, "width").value_or(*x1 - *x0);
  edge.height = number_at(dict, "height").value_or(*bottom - *top);
  py::object orientation = dict_lookup(dict, "orientation");
  std::optional<std::string_view> given;
  if (orientation && PyUnicode_Check(orientation.ptr())) given = str_utf8(orientation);
  constexpr double kTolerance = 1e-9;
  // A given "v" or "h" wins even when the coordinates disagree. Otherwise a box whose x0 and x1
  // lie within 1e-9 is vertical, like the example above, and one whose top and bottom do is
  // horizontal. Any other box keeps the orientation EdgeObj starts with.
  if (given == "v") {
    edge.orientation = table::Orientation::Vertical;
  } else if (given == "h") {
    edge.orientation = table::Orientation::Horizontal;
  } else if (std::fabs(*x0 - *x1) < kTolerance) {
    edge.orientation = table::Orientation::Vertical;
  } else if (std::fabs(*top - *bottom) < kTolerance) {
    edge.orientation = table::Orientation::Horizontal;
  }
  return table::ExplicitEdge{edge};
}

// Items of a sequence, one at a time as new references; an error reading one is raised.
template <typename Fn>
void for_each_item(py::handle seq, Fn&& fn) {
  // The size is read once before the loop; if fn's Python code shrinks the sequence, reading a
  // missing index raises.
  const Py_ssize_t n = PySequence_Size(seq.ptr());
  if (n < 0) throw py::error_already_set();
  for (Py_ssize_t i = 0; i < n; ++i) {
    // PySequence_GetItem returns a new reference, hence steal.
    py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(seq.ptr(), i));
    if (!item) throw py::error_already_set();
    fn(item);
  }
}

table::PageGeometry geometry_from_dict(py::handle dict) {
  py::object page_bbox = dict_lookup(dict, "page_bbox");
  // Both boxes are required; when their keys are absent, initial_doctop defaults to 0.0 and
  // force_crop to false.
  if (!page_bbox) throw py::value_error("geometry missing page_bbox");
  py::object mediabox = dict_lookup(dict, "mediabox");
  if (!mediabox) throw py::value_error("geometry missing mediabox");
  double initial_doctop = 0.0;
  if (py::object doctop = dict_lookup(dict, "initial_doctop")) {
    initial_doctop = arg_double(doctop, "initial_doctop");
  }
  bool force_crop = false;
  if (py::object crop = dict_lookup(dict, "force_crop")) force_crop = arg_bool(crop, "force_crop");
  // Parsed in its own statement so that page_bbox errors come before mediabox errors, since C++
  // leaves the order of argument evaluation unspecified.
  const auto bbox = parse_bbox(page_bbox, "page_bbox");
  return make_page_geometry(bbox, parse_bbox(mediabox, "mediabox"), initial_doctop, force_crop);
}

table::PageGeometry geometry_from_sequence(py::handle seq) {
  const Py_ssize_t n = PySequence_Size(seq.ptr());
  if (n < 0) throw py::error_already_set();
  // Only exactly four items are taken, as (page_bbox, mediabox, initial_doctop, force_crop); a
  // three-item sequence without force_crop is refused rather than defaulted.
  if (n != 4) throw py::value_error("geometry must be a 4-item sequence");
  py::object items[4];
  for (Py_ssize_t i = 0; i < 3; ++i) {
    items[i] = py::reinterpret_steal<py::object>(PySequence_GetItem(seq.ptr(), i));
    if (!items[i]) throw py::error_already_set();
  }
  // initial_doctop is converted before item 3 is even read, and both boxes are parsed last, so
  // errors surface in that order.
  const double initial_doctop = arg_double(items[2], "initial_doctop");
  items[3] = py::reinterpret_steal<py::object>(PySequence_GetItem(seq.ptr(), 3));
  if (!items[3]) throw py::error_already_set();
  const bool force_crop = arg_bool(items[3], "force_crop");
  const auto bbox = parse_bbox(items[0], "page_bbox");
  return make_page_geometry(bbox, parse_bbox(items[1], "mediabox"), initial_doctop, force_crop);
}

}  // namespace

table::PageGeometry make_page_geometry(const std::array<double, 4>& page_bbox,
                                       const std::array<double, 4>& mediabox,
                                       double initial_doctop, bool force_crop) {
  table::PageGeometry geometry;
  geometry.page_bbox = {page_bbox[0], page_bbox[1], page_bbox[2], page_bbox[3]};
  geometry.mediabox = {mediabox[0], mediabox[1], mediabox[2], mediabox[3]};
  geometry.initial_doctop = initial_doctop;
  geometry.force_crop = force_crop;
  return geometry;
}

bool is_py_sequence(py::handle value) {
  // List and tuple are tested directly; only other types reach the registered-sequence test, which
  // can raise.
  return PyList_Check(value.ptr()) || PyTuple_Check(value.ptr()) ||
         is_registered_sequence(value);
}

std::optional<Point> point_tuple(py::handle value) {
  PyObject* p = value.ptr();
  // Only a real tuple of exactly two items passes; a list [x, y] or a 3-tuple gives nothing.
  if (!PyTuple_Check(p) || PyTuple_GET_SIZE(p) != 2) return std::nullopt;
  const std::optional<double> x = number_as_double(PyTuple_GET_ITEM(p, 0));
  if (!x) return std::nullopt;
  const std::optional<double> y = number_as_double(PyTuple_GET_ITEM(p, 1));
  if (!y) return std::nullopt;
  return Point{*x, *y};
}

std::optional<std::vector<Point>> point_tuples(py::handle value) {
  // A str is refused first because it is itself a sequence whose items are strs.
  if (PyUnicode_Check(value.ptr())) return std::nullopt;
  bool sequence = false;
  // An exception from the sequence test just means "not a sequence", which keeps this function
  // from raising.
  try {
    sequence = is_py_sequence(value);
  } catch (py::error_already_set&) {
  }
  if (!sequence) return std::nullopt;
  const Py_ssize_t n = PySequence_Size(value.ptr());
  if (n < 0) {
    PyErr_Clear();
    return std::nullopt;
  }
  std::vector<Point> points;
  for (Py_ssize_t i = 0; i < n; ++i) {
    py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(value.ptr(), i));
    if (!item) {
      PyErr_Clear();
      return std::nullopt;
    }
    std::optional<Point> point = point_tuple(item);
    // One bad item rejects the whole sequence; no partial list is returned.
    if (!point) return std::nullopt;
    points.push_back(*point);
  }
  return points;
}

TableSettings parse_table_settings(py::handle value) {
  TableSettings settings;
  if (!value || value.is_none()) return settings;
  if (!PyDict_Check(value.ptr())) {
    throw py::value_error("table_settings must be a dict when provided");
  }
  // Keys apply in the dict's insertion order; an error partway drops everything, since settings is
  // local and is discarded as the exception leaves.
  for (py::handle pair : dict_items(value)) {
    const std::string key = key_str(PyTuple_GET_ITEM(pair.ptr(), 0), "table_settings");
    py::handle item = PyTuple_GET_ITEM(pair.ptr(), 1);
    // text_layout and text_settings are matched before the generic text_ prefix, so they are never
    // stripped to layout and settings.
    if (key == "text_layout") {
      if (!item.is_none()) settings.text_settings.layout = arg_bool(item, "text_layout");
    } else if (key == "text_settings") {
      if (item.is_none()) continue;
      if (!PyDict_Check(item.ptr())) {
        throw py::value_error("text_settings must be a dict when provided");
      }
      // The nested dict applies on top of whatever earlier text_ keys set, and later text_ keys
      // override it in turn.
      apply_text_settings_from_dict(settings.text_settings, item);
    } else if (key.starts_with("text_")) {
      // Alone in its own dict: "text_tolerance" sets both axes at the moment it is met.
      py::dict one;
      // substr(5) strips "text_"; for example, "text_x_tolerance" becomes "x_tolerance". An
      // unknown remainder is ignored like any other unknown key.
      one[py::str(key.substr(5))] = item;
      apply_text_settings_from_dict(settings.text_settings, one);
    } else {
      // The result is not checked, so a key no rule names has no effect.
      apply_table_key(settings, key, item);
    }
  }
  return settings;
}

void apply_text_settings_from_dict(TextSettings& settings, py::handle dict) {
  std::optional<double> tolerance;
  bool x_given = false;
  bool y_given = false;
  for (py::handle pair : dict_items(dict)) {
    const std::string key = key_str(PyTuple_GET_ITEM(pair.ptr(), 0), "text_settings");
    py::handle item = PyTuple_GET_ITEM(pair.ptr(), 1);
    // tolerance is held back until every key has been seen, so its place in the dict does not
    // matter.
    if (key == "tolerance") {
      tolerance = arg_double(item, "tolerance");
      continue;
    }
    // An axis counts as given even when its key comes after tolerance: {"tolerance": 2,
    // "x_tolerance": 5} ends with x at 5 and y at 2.
    x_given = x_given || key == "x_tolerance";
    y_given = y_given || key == "y_tolerance";
    apply_text_key(settings, key, item);
  }
  if (tolerance) {
    if (!x_given) settings.x_tolerance = *tolerance;
    if (!y_given) settings.y_tolerance = *tolerance;
  }
}

table::TextDir parse_text_dir(std::string_view text) {
  if (text == "ttb") return table::TextDir::Ttb;
  if (text == "btt") return table::TextDir::Btt;
  if (text == "ltr") return table::TextDir::Ltr;
  if (text == "rtl") return table::TextDir::Rtl;
  throw py::value_error("Invalid text direction: " + std::string(text));
}

std::array<double, 4> parse_bbox(py::handle value, const char* name) {
  std::array<double, 4> out{};
  bool ok = false;
  if (!PyUnicode_Check(value.ptr())) {
    // A value that float_tuple accepts is returned at once; the code below reads lists and other
    // sequences item by item.
    if (auto tuple = float_tuple<4>(value)) return *tuple;
    bool sequence = false;
    try {
      sequence = is_py_sequence(value);
    } catch (py::error_already_set&) {
    }
    // The -1 from a failed size query fails this test too, and its error is cleared below.
    if (sequence && PySequence_Size(value.ptr()) == 4) {
      ok = true;
      for (Py_ssize_t i = 0; i < 4 && ok; ++i) {
        py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(value.ptr(), i));
        // A null item means the read failed; it counts as a non-number and stops the loop.
        std::optional<double> d = item ? number_as_double(item) : std::nullopt;
        ok = d.has_value();
        if (ok) out[static_cast<std::size_t>(i)] = *d;
      }
    }
    // Clears any error left by the sequence test, the size query or an item read, so that only the
    // ValueError below reaches Python.
    PyErr_Clear();
  }
  if (!ok) throw py::value_error(std::string(name) + " must be a 4-tuple/list of floats");
  return out;
}

std::vector<ExplicitLine> parse_explicit_lines(py::handle value) {
  std::vector<ExplicitLine> lines;
  if (value.is_none()) return lines;
  // A str counts as a sequence to Python, but its characters could only ever be skipped: the
  // lines the caller meant would be lost without a word.
  if (PyUnicode_Check(value.ptr()) || !is_py_sequence(value)) {
    throw py::value_error("explicit lines must be a list/tuple");
  }
  for_each_item(value, [&](py::handle item) {
    // A number becomes a position line and a dict goes through explicit_line_from_dict; any other
    // item, such as a list, is dropped without an error.
    if (std::optional<double> position = number_as_double(item)) {
      lines.push_back(table::ExplicitCoord{*position});
    } else if (PyDict_Check(item.ptr())) {
      if (std::optional<ExplicitLine> line = explicit_line_from_dict(item)) {
        lines.push_back(std::move(*line));
      }
    }
  });
  return lines;
}

std::vector<table::PageGeometry> parse_page_geometries(py::handle value) {
  if (!is_py_sequence(value)) throw py::value_error("geometries must be a list/tuple");
  std::vector<table::PageGeometry> out;
  for_each_item(value, [&](py::handle item) {
    // Dicts are tested before sequences, and each item yields exactly one geometry in order, so
    // entry i of the result belongs to item i.
    if (PyDict_Check(item.ptr())) {
      out.push_back(geometry_from_dict(item));
    } else if (is_py_sequence(item)) {
      out.push_back(geometry_from_sequence(item));
    } else {
      throw py::value_error("geometry must be a dict or 4-item sequence");
    }
  });
  return out;
}

}  // namespace veltrin::python
