/*
 * Turns interpreter path segments into operator letters with their coordinates, and splits a
 * string of such letters into subpath ranges of op indices.
 */
#include "core/converter/path_ops.hpp"

#include <variant>

namespace veltrin {

void path_segments_to_path_ops_into(std::span<const PathSegment> path, std::vector<PathOp>& out) {
  out.clear();
  out.reserve(path.size());
  for (const PathSegment& segment : path) {
    PathOp op;
    std::visit(
        [&](const auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, PathSegment::MoveTo>) {
            op = PathOp{'m', 2, {s.x, s.y}};
          } else if constexpr (std::is_same_v<S, PathSegment::LineTo>) {
            op = PathOp{'l', 2, {s.x, s.y}};
          } else if constexpr (std::is_same_v<S, PathSegment::CurveTo>) {
            op = PathOp{'c', 6, {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3}};
          } else {
            // Any segment that is not a move, line or curve becomes a close with no numbers.
            op = PathOp{'h', 0, {}};
          }
        },
        segment.value());
    out.push_back(op);
  }
}

std::vector<PathOp> path_segments_to_path_ops(std::span<const PathSegment> path) {
  std::vector<PathOp> out;
  path_segments_to_path_ops_into(path, out);
  return out;
}

std::vector<OpRange> split_subpaths(std::string_view shape) {
  std::vector<OpRange> out;
  std::size_t i = 0;
  while (i < shape.size()) {
    // Letters before the first "m" belong to no subpath.
    if (shape[i] != 'm') {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < shape.size() && shape[j] != 'm') ++j;
    // A lone "m" gives no range; for "mlmmc" the ranges are {0,2} and {3,5}, the middle "m"
    // dropped.
    if (j > i + 1) out.push_back({i, j});
    i = j;
  }
  return out;
}

}  // namespace veltrin
