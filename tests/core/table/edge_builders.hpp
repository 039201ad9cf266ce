// Edges for table tests: ruling lines by position and extent.
#pragma once

#include <optional>
#include <string_view>

#include "core/layout/table/records.hpp"

namespace veltrin::table::testing {

// A vertical edge at x from top to bottom.
inline EdgeObj vertical(double x, double top, double bottom, std::string_view type = kLineEdge) {
  return {x, x, top, bottom, 0.0, bottom - top, Orientation::Vertical, type};
}
// A horizontal edge at y from x0 to x1.
inline EdgeObj horizontal(double y, double x0, double x1, std::string_view type = kLineEdge) {
  return {x0, x1, y, y, x1 - x0, 0.0, Orientation::Horizontal, type};
}
// A curve segment that is neither vertical nor horizontal.
inline EdgeObj slanted() { return {0, 3, 0, 4, 3, 4, std::nullopt, kCurveEdge}; }

}  // namespace veltrin::table::testing
