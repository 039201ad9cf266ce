// Bounds on work driven by values read from a file. Past a bound the code does what it does for
// other malformed input (stop, skip, or the documented error); it never crashes or hangs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrin::limits {

// Nesting of arrays and dictionaries in object syntax (parser, content lexer, conversions).
inline constexpr std::size_t kMaxNestingDepth = 512;

// Tokens one content stream may hold back before an operator takes them: the operands and
// everything inside open arrays, dictionaries and procedures. Further operands are dropped
// until the next operator.
inline constexpr std::size_t kMaxPendingOperands = 100'000;

// Nesting of form XObjects and of saved graphics states.
inline constexpr std::size_t kMaxFormDepth = 64;
inline constexpr std::size_t kMaxGraphicsStateDepth = 4096;

// Decoded size of one stream; the image export uses the same ceiling.
inline constexpr std::size_t kMaxDecodedStreamSize = 268'435'456;

// Entries one expanded range may produce (W arrays, cidrange, bfrange).
inline constexpr std::size_t kMaxRangeEntries = 1 << 20;

// Map entries one ToUnicode stream may add, over all its sections. One cidrange line alone can
// ask for every scalar value (1,112,064 entries); later lines are skipped once this is spent.
inline constexpr std::size_t kMaxToUnicodeEntries = 2'000'000;

// Character codes the TrueType cmap reader may visit for one font, over every subtable it reads.
// Overlapping segments, large format 2 subheaders or many encoding records naming one subtable
// would otherwise repeat up to billions of steps; past this the font's cmap is refused.
inline constexpr std::size_t kMaxTrueTypeCmapSteps = 1'000'000;

// Object lookups nested inside one another on one thread (a stream's /Length, an object
// stream, a filter given by reference, each fetched while another object is being read).
inline constexpr std::size_t kMaxObjectLookupDepth = 64;

// Entries recorded from one compressed cross-reference stream: the PDF standard's own limit on
// indirect objects in a file. A small stream can inflate to hundreds of millions of entries.
inline constexpr std::size_t kMaxXRefStreamEntries = 8'388'607;

// Depth of the page tree and of number trees.
inline constexpr std::size_t kMaxTreeDepth = 512;

// Characters of one page label.
inline constexpr std::size_t kMaxLabelLength = 1024;

// Bytes of /U that the revision 6 owner hash may take in: each of its 64 to 287 rounds enciphers
// 64 copies of it, so a huge /U would stall opening (a conforming /U has 48 bytes).
inline constexpr std::size_t kMaxHashedUserValue = 1024;

// Neighbour pairs that grouping text lines into boxes examines on one page: each line against
// the lines whose boxes meet its widened box. Real pages stay far below; a page whose lines are
// piled on one spot (tens of thousands of glyphs drawn over one another) would make the count
// grow with the square of the lines. Past it, the remaining lines look for no neighbours and
// become boxes of their own, unless an earlier line already took them in.
inline constexpr std::size_t kMaxLineNeighbourPairs = std::size_t{1} << 24;

// Work of one hierarchical grouping of a page's text boxes: entries queued (pairs of elements
// and pairs of tree nodes) and entries taken from the queue or held back. A dense page of 5,000
// word boxes queues about 4 million entries (10,000 boxes: 13 million, growing with the square),
// and a chain of 20,000 boxes, each group the closest partner of the next box, takes about 100
// million steps. Past either bound the elements left are merged in position order: a page stays
// within seconds and its queue within a few hundred megabytes.
inline constexpr std::size_t kMaxGroupingQueueEntries = std::size_t{1} << 23;
inline constexpr std::size_t kMaxGroupingSteps = std::size_t{1} << 27;

}  // namespace veltrin::limits
