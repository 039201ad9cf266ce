// A lookup structure over the ranges of a code map, for maps with many ranges: the ranges of
// each code length painted into disjoint segments, the earliest range winning wherever ranges
// overlap, so that a code is found by binary search instead of by trying every range in turn.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/bytes.hpp"

namespace veltrin {

struct CidRange;

class CidRangeIndex {
 public:
  // None when some range cannot be indexed: its start and end differ in length, or are not one
  // to four bytes long (such ranges keep the general matching rules).
  static std::optional<CidRangeIndex> build(const std::vector<CidRange>& ranges);

  // The CID of a code of one to four bytes, as the first range holding it gives it.
  std::optional<std::uint32_t> find(ByteView code) const;

 private:
  struct Segment {
    std::uint32_t lo;
    std::uint32_t hi;      // inclusive
    std::uint32_t cid_lo;  // the CID of `lo`
  };
  // Per code length (index 0: one byte), sorted by `lo`, disjoint.
  std::array<std::vector<Segment>, 4> segments_;
};

}  // namespace veltrin
