// Table settings, text settings, page geometries, explicit lines and boxes read from the plain
// Python values the table functions and the table stream take. Everything not given keeps the
// defaults of the core's settings. Wrong structure is a ValueError with a fixed message; a
// value of the wrong kind for its key is a TypeError naming the key (OverflowError for a
// negative count). All run with the interpreter lock held.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/layout/table/records.hpp"
#include "core/layout/table/settings.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin::python {

namespace py = pybind11;

// None (or a null handle) gives the defaults; anything but a dict is refused with
// "table_settings must be a dict when provided". Keys apply in the dict's order, a later one
// overriding an earlier one; unknown keys are ignored.
table::TableSettings parse_table_settings(py::handle value);

// Applies the keys of a dict of text settings in its order; "tolerance" is applied last and
// only to the axes the same dict does not give explicitly. On error the settings may already be
// partly changed.
void apply_text_settings_from_dict(table::TextSettings& settings, py::handle dict);

// "ttb", "btt", "ltr" or "rtl", exactly; ValueError "Invalid text direction: {}" otherwise.
table::TextDir parse_text_dir(std::string_view text);

// Four numbers (x0, top, x1, bottom) from a tuple or any other sequence but a str; ValueError
// "{name} must be a 4-tuple/list of floats" otherwise.
std::array<double, 4> parse_bbox(py::handle value, const char* name);

// The geometry of a page from its parts.
table::PageGeometry make_page_geometry(const std::array<double, 4>& page_bbox,
                                       const std::array<double, 4>& mediabox,
                                       double initial_doctop, bool force_crop);

// None gives no lines; items that are neither numbers nor usable dicts are skipped.
std::vector<table::ExplicitLine> parse_explicit_lines(py::handle value);

// One geometry per item: a dict with "page_bbox", "mediabox" and optional "initial_doctop" and
// "force_crop", or a sequence of those four values.
std::vector<table::PageGeometry> parse_page_geometries(py::handle value);

// A list, a tuple, or anything registered as a collections.abc.Sequence (a str included).
bool is_py_sequence(py::handle value);

// The value's (x, y) points when it is a sequence other than a str whose items are all tuples of
// two numbers (an empty sequence gives no points); nothing otherwise. Never raises.
std::optional<std::vector<Point>> point_tuples(py::handle value);
// A tuple of exactly two numbers as a point; nothing otherwise. Never raises.
std::optional<Point> point_tuple(py::handle value);

}  // namespace veltrin::python
