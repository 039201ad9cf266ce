#include "core/font/cmap_range_index.hpp"

#include <algorithm>
#include <iterator>
#include <map>

#include "core/font/cmap.hpp"

namespace veltrin {

// The ranges are painted in insertion order onto what earlier ranges already cover, each
// filling only the gaps left. The covered part is kept as merged intervals, so a range walks
// only the intervals it swallows, and the work stays near n log n whatever the overlaps.
std::optional<CidRangeIndex> CidRangeIndex::build(const std::vector<CidRange>& ranges) {
  CidRangeIndex index;
  // Covered intervals per length: first -> last, both inclusive, merged when they touch.
  std::array<std::map<std::uint64_t, std::uint64_t>, 4> covered;
  for (const CidRange& range : ranges) {
    const std::size_t length = range.start.size();
    if (length < 1 || length > 4 || range.end.size() != length) return std::nullopt;
    const std::uint64_t lo = CMap::bytes_to_u32(range.start);
    const std::uint64_t hi = CMap::bytes_to_u32(range.end);
    if (lo > hi) continue;  // never matches
    auto& cover = covered[length - 1];
    auto& segments = index.segments_[length - 1];
    auto add_gap = [&](std::uint64_t first, std::uint64_t last) {
      segments.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last),
                          static_cast<std::uint32_t>(range.cid_start + (first - lo))});
    };
    // The first covered interval that ends at or after `lo` (or touches it).
    auto it = cover.upper_bound(lo);
    if (it != cover.begin() && std::prev(it)->second + 1 >= lo) --it;
    std::uint64_t pos = lo;
    std::uint64_t merged_first = lo, merged_last = hi;
    while (it != cover.end() && it->first <= hi + 1) {
      if (it->first > pos) add_gap(pos, std::min(hi, it->first - 1));
      pos = std::max(pos, it->second + 1);
      merged_first = std::min(merged_first, it->first);
      merged_last = std::max(merged_last, it->second);
      it = cover.erase(it);
    }
    if (pos <= hi) add_gap(pos, hi);
    cover.emplace(merged_first, merged_last);
  }
  for (auto& segments : index.segments_) {
    std::sort(segments.begin(), segments.end(),
              [](const Segment& a, const Segment& b) { return a.lo < b.lo; });
  }
  return index;
}

std::optional<std::uint32_t> CidRangeIndex::find(ByteView code) const {
  if (code.empty() || code.size() > 4) return std::nullopt;
  const auto& segments = segments_[code.size() - 1];
  if (segments.empty()) return std::nullopt;
  const std::uint32_t value = CMap::bytes_to_u32(code);
  auto it = std::upper_bound(segments.begin(), segments.end(), value,
                             [](std::uint32_t v, const Segment& s) { return v < s.lo; });
  if (it == segments.begin()) return std::nullopt;
  --it;
  if (value > it->hi) return std::nullopt;
  return it->cid_lo + (value - it->lo);
}

}  // namespace veltrin
