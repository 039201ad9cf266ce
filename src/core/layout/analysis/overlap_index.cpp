#include "core/layout/analysis/overlap_index.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/layout/component.hpp"

namespace veltrin {
namespace {

bool has_nan(const Rect& r) {
  return std::isnan(r.x0) || std::isnan(r.y0) || std::isnan(r.x1) || std::isnan(r.y1);
}

// A centre for ordering only. Infinities are pulled in to the largest finite value first so
// that a box spanning -inf ... +inf gets a number, not NaN: the sort keys stay totally ordered.
double centre(double a, double b) {
  constexpr double kMax = std::numeric_limits<double>::max();
  return std::clamp(a, -kMax, kMax) * 0.5 + std::clamp(b, -kMax, kMax) * 0.5;
}

struct Item {
  std::size_t pos;
  double cx;
  double cy;
};

Rect union_of(std::span<const Rect> boxes) {
  LTComponent u = LTComponent::empty_box();
  for (const Rect& r : boxes) u.include(LTComponent::from_rect(r));
  return u.bbox();
}

}  // namespace

StrictOverlapIndex::StrictOverlapIndex(std::span<const Rect> boxes) {
  std::vector<Item> items;
  items.reserve(boxes.size());
  for (std::size_t p = 0; p < boxes.size(); ++p) {
    const Rect& r = boxes[p];
    if (!has_nan(r)) items.push_back({p, centre(r.x0, r.x1), centre(r.y0, r.y1)});
  }
  if (items.empty()) return;

  // Sort-tile-recursive packing: vertical slices by x, each slice in runs of nodes by y. The
  // position breaks ties, so the layout does not depend on the sort's algorithm.
  const std::size_t leaves = (items.size() + kNodeSize - 1) / kNodeSize;
  const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
  const std::size_t slice_items = slices * kNodeSize;
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.cx < b.cx || (a.cx == b.cx && a.pos < b.pos);
  });
  for (std::size_t start = 0; start < items.size(); start += slice_items) {
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(start);
    const auto last = items.begin() + static_cast<std::ptrdiff_t>(
                                          std::min(start + slice_items, items.size()));
    std::sort(first, last, [](const Item& a, const Item& b) {
      return a.cy < b.cy || (a.cy == b.cy && a.pos < b.pos);
    });
  }

  for (const Item& item : items) {
    boxes_.push_back(boxes[item.pos]);
    refs_.push_back(item.pos);
  }
  level_ends_.push_back(boxes_.size());
  std::size_t level_start = 0;
  while (level_ends_.back() - level_start > 1) {
    const std::size_t level_end = level_ends_.back();
    for (std::size_t node = level_start; node < level_end; node += kNodeSize) {
      const std::size_t end = std::min(node + kNodeSize, level_end);
      boxes_.push_back(union_of(std::span<const Rect>(boxes_).subspan(node, end - node)));
      refs_.push_back(node);
    }
    level_start = level_end;
    level_ends_.push_back(boxes_.size());
  }
}

void StrictOverlapIndex::query(const Rect& query, std::vector<std::size_t>& out) {
  out.clear();
  if (boxes_.empty()) return;
  // A parent's box is the union of its children's, so a child that overlaps the query strictly
  // makes its parent do so too: pruning with the same test loses nothing.
  stack_.clear();
  stack_.emplace_back(boxes_.size() - 1, level_ends_.size() - 1);
  while (!stack_.empty()) {
    const auto [entry, level] = stack_.back();
    stack_.pop_back();
    if (!strictly_overlaps(boxes_[entry], query)) continue;
    if (level == 0) {
      out.push_back(refs_[entry]);
      continue;
    }
    const std::size_t first = refs_[entry];
    const std::size_t end = std::min(first + kNodeSize, level_ends_[level - 1]);
    for (std::size_t child = first; child < end; ++child) stack_.emplace_back(child, level - 1);
  }
  std::sort(out.begin(), out.end());
}

}  // namespace veltrin
