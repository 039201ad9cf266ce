// Collection: a page's arena records turned into what the table finder reads, the characters
// and the ruling edges of lines, rectangles and curves, converted from page space (origin lower
// left, y up) to the top-left frame and, when the caller's page box differs from the media box,
// clipped to that page box.
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "core/layout/arena_records.hpp"
#include "core/layout/table/bbox.hpp"
#include "core/layout/table/records.hpp"
#include "core/layout/table/settings.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin::table {

struct TableObjects {
  std::vector<CharObj> chars;
  std::vector<EdgeObj> edges;
};

// Characters and edges in drawing order, nested figures visited in place. Text keys are copied,
// never resolved, so the result refers to the same arena as the page.
TableObjects collect_table_objects_from_arena(const ArenaPage& page, const PageGeometry& geom);

// (mediabox.x0, mediabox.y0): the media box's origin.
std::pair<double, double> mb_offsets(const PageGeometry& geom);
// mediabox.y1 - mediabox.y0.
double page_height(const PageGeometry& geom);
// A page-space box in the top-left frame: (x0 + ox, oy + (h - y1), x1 + ox, oy + (h - y0)).
BBox to_top_left_bbox(double x0, double y0, double x1, double y1, const PageGeometry& geom);
// A page-space point in the top-left frame: (x + ox, oy + (h - y)).
Point to_top_left_point(const Point& p, const PageGeometry& geom);
// The edge cut to `crop`, with width and height of the part kept, or none when nothing of it
// lies inside (a hairline along the crop's side is kept, a single point is not).
std::optional<EdgeObj> clip_edge_to_bbox(const EdgeObj& edge, const BBox& crop);
// True when each of the four pairs differs by less than 1e-6 (a NaN makes them unequal).
bool rects_equal(const std::array<double, 4>& a, const std::array<double, 4>& b);

}  // namespace veltrin::table
