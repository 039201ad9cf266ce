// Path operations: the interpreter's path segments as operator letters with their numbers, the
// form in which the layout device recognises lines and rectangles, and the split of a path
// into its subpaths.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/interp/device_values.hpp"

namespace veltrin {

struct PathOp {
  char op = 0;  // 'm', 'l', 'c' or 'h'
  std::uint8_t count = 0;
  std::array<double, 6> numbers{};

  std::span<const double> values() const { return {numbers.data(), count}; }
  bool operator==(const PathOp& other) const {
    return op == other.op && count == other.count &&
           std::equal(numbers.begin(), numbers.begin() + count, other.numbers.begin());
  }
};

// m x y, l x y, c x1 y1 x2 y2 x3 y3, h.
std::vector<PathOp> path_segments_to_path_ops(std::span<const PathSegment> path);
// The same into `out` (its old contents dropped), so a caller can keep one buffer.
void path_segments_to_path_ops_into(std::span<const PathSegment> path, std::vector<PathOp>& out);

// A run [begin, end) of a path's operations.
struct OpRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const OpRange&) const = default;
};

// The subpaths of a shape (its operator letters): every "m" followed by at least one other
// letter, up to the next "m", left to right. An "m" followed directly by another "m" or ending
// the shape belongs to no subpath, and neither does anything before the first "m". These are
// exactly the non-overlapping matches of the pattern m[^m]+.
std::vector<OpRange> split_subpaths(std::string_view shape);

}  // namespace veltrin
