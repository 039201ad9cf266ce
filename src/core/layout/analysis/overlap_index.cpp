#include "core/layout/analysis/overlap_index.hpp"

#include <algorithm>
#include <bit>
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

// An entry waiting to be placed in its level: its box, what it refers to, and its centre.
struct Entry {
  Rect box;
  std::size_t ref;
  double cx;
  double cy;
};

Entry entry_of(const Rect& box, std::size_t ref) {
  return {box, ref, centre(box.x0, box.x1), centre(box.y0, box.y1)};
}

// Sort-tile-recursive order: vertical slices by centre x, each slice by centre y, so that runs
// of `node_size` entries make compact nodes. The reference breaks ties, so the layout does not
// depend on the sort's algorithm.
void str_order(std::vector<Entry>& entries, std::size_t node_size) {
  const std::size_t nodes = (entries.size() + node_size - 1) / node_size;
  const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
  const std::size_t slice_entries = slices * node_size;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.cx < b.cx || (a.cx == b.cx && a.ref < b.ref);
  });
  for (std::size_t start = 0; start < entries.size(); start += slice_entries) {
    const auto first = entries.begin() + static_cast<std::ptrdiff_t>(start);
    const auto last = entries.begin() + static_cast<std::ptrdiff_t>(
                                            std::min(start + slice_entries, entries.size()));
    std::sort(first, last, [](const Entry& a, const Entry& b) {
      return a.cy < b.cy || (a.cy == b.cy && a.ref < b.ref);
    });
  }
}

}  // namespace

void StrictOverlapIndex::push_entry(const Rect& box, std::size_t ref) {
  x0_.push_back(box.x0);
  y0_.push_back(box.y0);
  x1_.push_back(box.x1);
  y1_.push_back(box.y1);
  refs_.push_back(ref);
}

std::uint32_t StrictOverlapIndex::node_hits(std::size_t first, std::size_t count,
                                            const Rect& q) const {
  // No early exits: the loop tests all entries the same way, which the compiler can vectorise.
  std::uint32_t hits = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t e = first + k;
    const bool hit = (x0_[e] < q.x1) & (q.x0 < x1_[e]) & (y0_[e] < q.y1) & (q.y0 < y1_[e]);
    hits |= static_cast<std::uint32_t>(hit) << k;
  }
  return hits;
}

StrictOverlapIndex::StrictOverlapIndex(std::span<const Rect> boxes) {
  std::vector<Entry> level;
  level.reserve(boxes.size());
  for (std::size_t p = 0; p < boxes.size(); ++p) {
    if (!has_nan(boxes[p])) level.push_back(entry_of(boxes[p], p));
  }
  // Each level is ordered on its own, then cut into nodes whose boxes make the next level.
  while (!level.empty()) {
    str_order(level, kNodeSize);
    const std::size_t level_start = refs_.size();
    for (const Entry& e : level) push_entry(e.box, e.ref);
    level_ends_.push_back(refs_.size());
    if (level.size() == 1) break;
    std::vector<Entry> parents;
    for (std::size_t node = level_start; node < refs_.size(); node += kNodeSize) {
      const std::size_t end = std::min(node + kNodeSize, refs_.size());
      LTComponent u = LTComponent::empty_box();
      for (std::size_t e = node; e < end; ++e) u.include({x0_[e], y0_[e], x1_[e], y1_[e]});
      parents.push_back(entry_of(u.bbox(), node));
    }
    level = std::move(parents);
  }
}

void StrictOverlapIndex::query(const Rect& query, std::vector<std::size_t>& out) {
  out.clear();
  if (refs_.empty()) return;
  // A parent's box is the union of its children's, so a child that overlaps the query strictly
  // makes its parent do so too: pruning with the same test loses nothing.
  const std::size_t root = refs_.size() - 1;
  if (node_hits(root, 1, query) == 0) return;
  if (level_ends_.size() == 1) {
    out.push_back(refs_[root]);
    return;
  }
  stack_.clear();
  stack_.emplace_back(root, level_ends_.size() - 1);
  while (!stack_.empty()) {
    const auto [entry, level] = stack_.back();
    stack_.pop_back();
    const std::size_t first = refs_[entry];
    const std::size_t count = std::min(first + kNodeSize, level_ends_[level - 1]) - first;
    for (std::uint32_t hits = node_hits(first, count, query); hits != 0; hits &= hits - 1) {
      const std::size_t child = first + static_cast<std::size_t>(std::countr_zero(hits));
      if (level == 1) {
        out.push_back(refs_[child]);
      } else {
        stack_.emplace_back(child, level - 1);
      }
    }
  }
  // Usually a handful of positions: insertion sort beats the general sort there.
  if (out.size() <= 16) {
    for (std::size_t i = 1; i < out.size(); ++i) {
      const std::size_t v = out[i];
      std::size_t j = i;
      for (; j > 0 && out[j - 1] > v; --j) out[j] = out[j - 1];
      out[j] = v;
    }
  } else {
    std::sort(out.begin(), out.end());
  }
}

}  // namespace veltrin
