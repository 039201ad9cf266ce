#include "core/layout/analysis/overlap_index.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "core/layout/component.hpp"

namespace veltrin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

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
// of `node_size` entries make compact nodes. Entries are listed in ascending reference, and the
// list position breaks ties, so the layout does not depend on the sort's algorithm. Sorted as
// small (key, position) pairs, which moves far less memory than the entries themselves.
std::vector<Entry> str_order(const std::vector<Entry>& entries, std::size_t node_size) {
  struct Key {
    double value;
    std::size_t at;
    bool operator<(const Key& o) const { return value < o.value || (value == o.value && at < o.at); }
  };
  std::vector<Key> keys(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) keys[i] = {entries[i].cx, i};
  std::sort(keys.begin(), keys.end());

  const std::size_t nodes = (entries.size() + node_size - 1) / node_size;
  const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
  const std::size_t slice_entries = slices * node_size;
  for (std::size_t start = 0; start < keys.size(); start += slice_entries) {
    const std::size_t end = std::min(start + slice_entries, keys.size());
    for (std::size_t k = start; k < end; ++k) keys[k].value = entries[keys[k].at].cy;
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(start),
              keys.begin() + static_cast<std::ptrdiff_t>(end));
  }
  std::vector<Entry> out;
  out.reserve(entries.size());
  for (const Key& key : keys) out.push_back(entries[key.at]);
  return out;
}

}  // namespace

void StrictOverlapIndex::push_entry(const Rect& box, std::size_t ref) {
  x0_.push_back(box.x0);
  y0_.push_back(box.y0);
  x1_.push_back(box.x1);
  y1_.push_back(box.y1);
  refs_.push_back(ref);
}

std::uint32_t StrictOverlapIndex::node_hits(std::size_t first, const Rect& q) const {
  // A fixed count and no early exits: the compiler can unroll and vectorise the tests.
  std::uint32_t hits = 0;
  for (std::size_t k = 0; k < kNodeSize; ++k) {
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
  // Every level above the items has at most a sixteenth of the one below.
  const std::size_t capacity = level.size() + level.size() / (kNodeSize - 1) + 64 * kNodeSize;
  for (auto* list : {&x0_, &y0_, &x1_, &y1_}) list->reserve(capacity);
  refs_.reserve(capacity);
  // Each level is ordered on its own, then cut into nodes whose boxes make the next level.
  while (!level.empty()) {
    level = str_order(level, kNodeSize);
    const std::size_t level_start = refs_.size();
    for (const Entry& e : level) push_entry(e.box, e.ref);
    if (level.size() == 1) {
      level_ends_.push_back(refs_.size());
      break;
    }
    // Every node is filled up to full size with boxes that overlap nothing.
    while ((refs_.size() - level_start) % kNodeSize != 0) push_entry({kNaN, kNaN, kNaN, kNaN}, 0);
    level_ends_.push_back(refs_.size());
    std::vector<Entry> parents;
    parents.reserve(level.size() / kNodeSize + 1);
    for (std::size_t node = level_start; node < refs_.size(); node += kNodeSize) {
      LTComponent u = LTComponent::empty_box();  // the padding's NaNs are skipped
      for (std::size_t e = node; e < node + kNodeSize; ++e) u.include({x0_[e], y0_[e], x1_[e], y1_[e]});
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
  if (!strictly_overlaps({x0_[root], y0_[root], x1_[root], y1_[root]}, query)) return;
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
    for (std::uint32_t hits = node_hits(first, query); hits != 0; hits &= hits - 1) {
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
