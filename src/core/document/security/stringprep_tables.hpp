// Membership in the RFC 3454 tables used by SASLprep (RFC 4013). The tables are the published
// ones, cut from Unicode 3.2, and do not follow newer Unicode versions.
#pragma once

#include <algorithm>
#include <span>

namespace veltrin::stringprep {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// `ranges` is sorted and non-overlapping.
inline bool in_ranges(std::span<const CodeRange> ranges, char32_t c) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](char32_t v, const CodeRange& r) { return v < r.first; });
  return it != ranges.begin() && c <= std::prev(it)->last;
}

bool in_table_a1(char32_t c);   // unassigned in Unicode 3.2
bool in_table_b1(char32_t c);   // mapped to nothing
bool in_table_c12(char32_t c);  // non-ASCII spaces
bool in_table_c21(char32_t c);  // ASCII controls
bool in_table_c22(char32_t c);  // non-ASCII controls
bool in_table_c3(char32_t c);   // private use
bool in_table_c4(char32_t c);   // non-characters
bool in_table_c5(char32_t c);   // surrogate codes
bool in_table_c6(char32_t c);   // inappropriate for plain text
bool in_table_c7(char32_t c);   // inappropriate for canonical representation
bool in_table_c8(char32_t c);   // change display properties or deprecated
bool in_table_c9(char32_t c);   // tagging characters
bool in_table_d1(char32_t c);   // bidirectional R or AL
bool in_table_d2(char32_t c);   // bidirectional L

}  // namespace veltrin::stringprep
