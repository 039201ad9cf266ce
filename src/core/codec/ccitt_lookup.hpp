// Group 4 codes read a whole code at a time: for each tree, what the next few bits decode to
// when read from the tree's root, as the bit-by-bit walk of G4CodeReader reads them (bits that
// form no code dropped on the way). A decoder looks the bits up instead of walking the tree bit
// by bit; what a table cannot tell, it leaves to the walk.
#pragma once

#include <cstdint>

#include "core/codec/ccitt_tree.hpp"

namespace veltrin::ccitt {

// The most bits a lookup reads: the longest run-length code has 13.
inline constexpr int kMaxLookupBits = 13;

enum class FastKind : std::uint8_t {
  Walk,        // not told by the table: read bit by bit
  Vertical,    // value: the offset from b1
  Horizontal,
  Pass,
  Run,         // value: the run length
};

struct FastCode {
  FastKind kind = FastKind::Walk;
  std::uint8_t bits = 0;   // bits the code takes, dropped bits included
  std::int16_t value = 0;
};

// 1 << bits entries, indexed by the next `bits` bits, the first in the most significant place:
// 7 for the mode codes (the vertical, pass and horizontal codes are no longer), 8 for the run
// lengths, whose longer codes (up to 13 bits) are told by a second table of 1 << 13 entries:
// the short codes, by far the most used, stay in a table of a kilobyte. No entries for a tree
// without a table (the uncompressed-mode codes, whose texts are read by the walk). Built once
// per process, read-only.
struct Lookup {
  const FastCode* codes = nullptr;
  int bits = 0;
  const FastCode* long_codes = nullptr;  // kMaxLookupBits bits; null for the mode codes
};
Lookup lookup_table(const HuffTree& tree);

}  // namespace veltrin::ccitt
