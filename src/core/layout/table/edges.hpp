// Edges from drawn shapes: the four sides of a rectangle and the segments of a polyline, in the
// top-left frame.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/layout/table/bbox.hpp"
#include "core/layout/table/records.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin::table {

// Top, bottom, left and right side, in that order, all "rect_edge". The box is taken as given:
// an inverted box gives negative widths or heights, so callers normalise first.
std::vector<EdgeObj> rect_to_edges(const BBox& rect);

// One edge per pair of neighbouring points, typed `object_type` (static text). A segment is
// vertical when its x values are less than machine epsilon apart, else horizontal when its y
// values are; a slanted segment keeps no orientation and is dropped by merging later.
std::vector<EdgeObj> curve_to_edges(std::span<const Point> points, std::string_view object_type);

}  // namespace veltrin::table
