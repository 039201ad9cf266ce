#include "core/layout/table/cells_to_tables.hpp"

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "core/layout/table/float_key.hpp"
#include "core/layout/table/point_key.hpp"

namespace veltrin::table {
namespace {

std::array<PointKey, 4> bbox_corners(const BBox& b) {
  return {{{b.x0, b.top}, {b.x0, b.bottom}, {b.x1, b.top}, {b.x1, b.bottom}}};
}

// Per distinct corner, the cells having it, in ascending cell order (a cell with two equal
// corners is listed twice); lists sit end to end in one array.
struct CornerLists {
  std::vector<std::size_t> corner_of;  // four entries per cell, in bbox_corners order
  std::vector<std::size_t> begin;      // per corner, where its list starts; one extra at the end
  std::vector<std::size_t> cells;

  explicit CornerLists(const std::vector<BBox>& boxes) {
    std::unordered_map<PointKey, std::size_t> ids;
    ids.reserve(boxes.size() * 2);
    corner_of.reserve(boxes.size() * 4);
    for (const BBox& box : boxes) {
      for (const PointKey& corner : bbox_corners(box)) {
        corner_of.push_back(ids.emplace(corner, ids.size()).first->second);
      }
    }
    begin.assign(ids.size() + 1, 0);
    for (std::size_t id : corner_of) ++begin[id + 1];
    for (std::size_t k = 1; k < begin.size(); ++k) begin[k] += begin[k - 1];
    std::vector<std::size_t> fill(begin.begin(), begin.end() - 1);
    cells.resize(corner_of.size());
    for (std::size_t k = 0; k < corner_of.size(); ++k) cells[fill[corner_of[k]]++] = k / 4;
  }
};

// The (top, x0) of the group's top-left cell: scanning in group order, a cell replaces the
// current one when it is higher, or as high and further left. A NaN never replaces.
struct TopLeft {
  double top;
  double x0;
};
TopLeft top_left(const std::vector<BBox>& group) {
  TopLeft key{group.front().top, group.front().x0};
  for (const BBox& c : group) {
    if (c.top < key.top || (c.top == key.top && c.x0 < key.x0)) key = {c.top, c.x0};
  }
  return key;
}

}  // namespace

std::vector<std::vector<BBox>> cells_to_tables(std::vector<BBox> cells) {
  std::vector<std::vector<BBox>> groups;
  if (cells.empty()) return groups;
  const CornerLists corners(cells);

  std::vector<std::uint8_t> visited(cells.size(), 0);
  std::vector<std::size_t> queue;
  for (std::size_t start = 0; start < cells.size(); ++start) {
    if (visited[start]) continue;
    // A cell is marked when it is queued, so it is queued once only.
    visited[start] = 1;
    queue.clear();
    queue.push_back(start);
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const std::size_t idx = queue[head];
      for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t corner = corners.corner_of[4 * idx + k];
        for (std::size_t at = corners.begin[corner]; at < corners.begin[corner + 1]; ++at) {
          const std::size_t next = corners.cells[at];
          if (visited[next]) continue;
          visited[next] = 1;
          queue.push_back(next);
        }
      }
    }
    std::vector<BBox>& group = groups.emplace_back();
    group.reserve(queue.size());
    for (std::size_t idx : queue) group.push_back(cells[idx]);
  }

  // Top to bottom, then left to right, by each group's top-left cell; NaN keys come last.
  std::vector<std::pair<TopLeft, std::size_t>> order;
  order.reserve(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) order.emplace_back(top_left(groups[g]), g);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    const std::strong_ordering by_top = key_f64(a.first.top) <=> key_f64(b.first.top);
    if (by_top != 0) return by_top < 0;
    return f64_less(a.first.x0, b.first.x0);
  });

  std::vector<std::vector<BBox>> tables;
  for (const auto& [key, g] : order) {
    if (groups[g].size() > 1) tables.push_back(std::move(groups[g]));
  }
  return tables;
}

}  // namespace veltrin::table
