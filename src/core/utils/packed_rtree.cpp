#include "core/utils/packed_rtree.hpp"

#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/utils/saturate.hpp"

namespace veltrin {
namespace {

constexpr std::uint32_t kHilbertMax = (1u << 16) - 1;

// Position of (x, y), both below 2^16, along the Hilbert curve of order 16.
std::uint32_t hilbert(std::uint32_t x, std::uint32_t y) {
  std::uint32_t a = x ^ y;
  std::uint32_t b = 0xFFFF ^ a;
  std::uint32_t c = 0xFFFF ^ (x | y);
  std::uint32_t d = x & (y ^ 0xFFFF);

  std::uint32_t A = a | (b >> 1);
  std::uint32_t B = (a >> 1) ^ a;
  std::uint32_t C = ((c >> 1) ^ (b & (d >> 1))) ^ c;
  std::uint32_t D = ((a & (c >> 1)) ^ (d >> 1)) ^ d;

  a = A;
  b = B;
  c = C;
  d = D;
  A = (a & (a >> 2)) ^ (b & (b >> 2));
  B = (a & (b >> 2)) ^ (b & ((a ^ b) >> 2));
  C ^= (a & (c >> 2)) ^ (b & (d >> 2));
  D ^= (b & (c >> 2)) ^ ((a ^ b) & (d >> 2));

  a = A;
  b = B;
  c = C;
  d = D;
  A = (a & (a >> 4)) ^ (b & (b >> 4));
  B = (a & (b >> 4)) ^ (b & ((a ^ b) >> 4));
  C ^= (a & (c >> 4)) ^ (b & (d >> 4));
  D ^= (b & (c >> 4)) ^ ((a ^ b) & (d >> 4));

  a = A;
  b = B;
  c = C;
  d = D;
  C ^= (a & (c >> 8)) ^ (b & (d >> 8));
  D ^= (b & (c >> 8)) ^ ((a ^ b) & (d >> 8));

  a = C ^ (C >> 1);
  b = D ^ (D >> 1);

  std::uint32_t i0 = x ^ y;
  std::uint32_t i1 = b | (0xFFFF ^ (i0 | a));

  auto spread = [](std::uint32_t v) {
    v = (v | (v << 8)) & 0x00FF00FF;
    v = (v | (v << 4)) & 0x0F0F0F0F;
    v = (v | (v << 2)) & 0x33333333;
    v = (v | (v << 1)) & 0x55555555;
    return v;
  };
  return (spread(i1) << 1) | spread(i0);
}

// Grid cell of a centre coordinate, on the 2^16 grid spanning the items' extent. Inverted or
// NaN boxes can put a centre off the grid; it is clamped onto it.
std::uint32_t grid_cell(double centre, double min, double extent) {
  const double cell = std::floor(kHilbertMax * (centre - min) / extent);
  return std::min(saturating_cast<std::uint32_t>(cell), kHilbertMax);
}

// Sorts the three parallel arrays by Hilbert value, but only as far as whole nodes: the order
// inside a run of kNodeSize entries does not matter to the tree. Hoare partitions around the
// middle value; past a depth that only adversarial input reaches, a range is sorted outright
// so the time stays O(n log n). The explicit stack keeps hostile input off the call stack.
void sort_by_hilbert(std::vector<std::uint32_t>& values, std::vector<Rect>& boxes,
                     std::vector<std::size_t>& indices, std::size_t count) {
  constexpr std::size_t kNode = PackedRTree::kNodeSize;
  auto swap_entries = [&](std::size_t i, std::size_t j) {
    std::swap(values[i], values[j]);
    std::swap(boxes[i], boxes[j]);
    std::swap(indices[i], indices[j]);
  };
  auto sort_outright = [&](std::size_t left, std::size_t right) {
    std::vector<std::size_t> order(right - left + 1);
    std::iota(order.begin(), order.end(), left);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t i, std::size_t j) { return values[i] < values[j]; });
    std::vector<std::uint32_t> v;
    std::vector<Rect> b;
    std::vector<std::size_t> x;
    for (std::size_t i : order) {
      v.push_back(values[i]);
      b.push_back(boxes[i]);
      x.push_back(indices[i]);
    }
    std::copy(v.begin(), v.end(), values.begin() + static_cast<std::ptrdiff_t>(left));
    std::copy(b.begin(), b.end(), boxes.begin() + static_cast<std::ptrdiff_t>(left));
    std::copy(x.begin(), x.end(), indices.begin() + static_cast<std::ptrdiff_t>(left));
  };

  struct Range {
    std::size_t left;
    std::size_t right;  // inclusive
    std::size_t depth;
  };
  const std::size_t depth_limit = 2 * static_cast<std::size_t>(std::bit_width(count)) + 8;
  std::vector<Range> pending;
  if (count > 1) pending.push_back({0, count - 1, 0});
  while (!pending.empty()) {
    const Range r = pending.back();
    pending.pop_back();
    if (r.left / kNode >= r.right / kNode) continue;
    if (r.depth > depth_limit) {
      sort_outright(r.left, r.right);
      continue;
    }
    const std::uint32_t pivot = values[(r.left + r.right) >> 1];
    // i and j step before they are read, so they start one outside the range (wrapping for
    // i at 0, which the first increment undoes).
    std::size_t i = r.left - 1;
    std::size_t j = r.right + 1;
    while (true) {
      do ++i;
      while (values[i] < pivot);
      do --j;
      while (values[j] > pivot);
      if (i >= j) break;
      swap_entries(i, j);
    }
    pending.push_back({r.left, j, r.depth + 1});
    pending.push_back({j + 1, r.right, r.depth + 1});
  }
}

}  // namespace

PackedRTree::PackedRTree(std::span<const Rect> items) : item_count_(items.size()) {
  if (items.empty()) return;
  std::size_t level_count = item_count_;
  std::size_t total = item_count_;
  level_bounds_.push_back(total);
  do {
    level_count = (level_count + kNodeSize - 1) / kNodeSize;
    total += level_count;
    level_bounds_.push_back(total);
  } while (level_count != 1);

  boxes_.assign(items.begin(), items.end());
  boxes_.resize(total);
  indices_.resize(total);
  std::iota(indices_.begin(), indices_.begin() + static_cast<std::ptrdiff_t>(item_count_), 0);

  constexpr double kInf = std::numeric_limits<double>::infinity();
  Rect extent{kInf, kInf, -kInf, -kInf};
  for (const Rect& b : items) {
    extent.x0 = std::fmin(extent.x0, b.x0);
    extent.y0 = std::fmin(extent.y0, b.y0);
    extent.x1 = std::fmax(extent.x1, b.x1);
    extent.y1 = std::fmax(extent.y1, b.y1);
  }
  double width = extent.x1 - extent.x0;
  double height = extent.y1 - extent.y0;
  if (width == 0.0 || std::isnan(width)) width = 1.0;
  if (height == 0.0 || std::isnan(height)) height = 1.0;

  std::vector<std::uint32_t> values(item_count_);
  for (std::size_t i = 0; i < item_count_; ++i) {
    const Rect& b = items[i];
    values[i] = hilbert(grid_cell((b.x0 + b.x1) / 2, extent.x0, width),
                        grid_cell((b.y0 + b.y1) / 2, extent.y0, height));
  }
  sort_by_hilbert(values, boxes_, indices_, item_count_);

  // Each parent entry covers the run of up to kNodeSize entries below it.
  std::size_t pos = 0;
  std::size_t write = item_count_;
  for (std::size_t level = 0; level + 1 < level_bounds_.size(); ++level) {
    const std::size_t end = level_bounds_[level];
    while (pos < end) {
      const std::size_t first = pos;
      Rect node{kInf, kInf, -kInf, -kInf};
      for (std::size_t k = 0; k < kNodeSize && pos < end; ++k, ++pos) {
        node.x0 = std::fmin(node.x0, boxes_[pos].x0);
        node.y0 = std::fmin(node.y0, boxes_[pos].y0);
        node.x1 = std::fmax(node.x1, boxes_[pos].x1);
        node.y1 = std::fmax(node.y1, boxes_[pos].y1);
      }
      boxes_[write] = node;
      indices_[write] = first;
      ++write;
    }
  }
}

}  // namespace veltrin
