// A page described by Python dictionaries instead of a PDF page: characters, lines, rectangles
// and curves, read into the records the table finder works on. Defective items are skipped
// without a word; only the structure (a dict of sequences) is checked.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "core/layout/arena.hpp"
#include "core/layout/table/records.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin::python {

namespace py = pybind11;

struct PageObjects {
  std::vector<table::CharObj> chars;
  // Line edges, then rectangle edges, then curve edges, each kind in item order.
  std::vector<table::EdgeObj> edges;
};

// Reads `objects` (a dict with the optional keys "char", "line", "rect" and "curve"), interning
// character texts in `arena`. ValueError "page objects must be a dict" or "{kind} objects must
// be a list/tuple"; an error raised by a sequence while its items are read is passed on.
PageObjects read_page_objects(py::handle objects, double initial_doctop, PageArena& arena);

// The points of a curve's "pts" or "path" value: tuples of two numbers, taken from the value
// itself or from its sub-sequences (path segments such as ("l", (x, y))). Never raises.
std::vector<Point> points_from_obj(py::handle value);

}  // namespace veltrin::python
