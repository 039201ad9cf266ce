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

// Form XObjects open inside one another; a deeper one is skipped. Each level is a nested run of
// the interpreter, so a chain of distinct forms must not reach the end of the stack.
inline constexpr std::size_t kMaxFormDepth = 32;
// Form XObjects run for one page, over all depths: ten forms each drawing the next ten times
// would otherwise ask for ten billion runs.
inline constexpr std::size_t kMaxFormRunsPerPage = 10'000;
// Records one page may hold (characters, lines, rectangles, curves and images, figures aside):
// recording and analysing a page takes about two kilobytes per character, and a compressed
// content stream of a few hundred kilobytes can show tens of millions of glyphs. Past it, what
// the page draws is left out, so a page stays near a gigabyte; dense real pages hold tens of
// thousands.
inline constexpr std::size_t kMaxPageRecords = 500'000;

// Segments of one path under construction: a content stream can name tens of millions before it
// paints them. Later segments are dropped until the path is painted or discarded.
inline constexpr std::size_t kMaxPathSegments = 1'000'000;
// Segments of the paths one page paints, together: every segment becomes points in the page's
// records and items, a few hundred bytes each. A path that would pass it is left out.
inline constexpr std::size_t kMaxPagePathSegments = 2'000'000;

// Saved graphics states on one stack: `q` without `Q` copies the whole state each time. Past it,
// `q` and `Q` only count.
inline constexpr std::size_t kMaxGraphicsStateDepth = 4096;

// Values one marked-content property list may convert to, and that resolving one image's decode
// parameters may visit; shared references otherwise expand exponentially. Later values are left
// out (as they stand).
inline constexpr std::size_t kMaxPropertyValues = 10'000;

// Decoded size of one stream; the image export uses the same ceiling.
inline constexpr std::size_t kMaxDecodedStreamSize = 268'435'456;

// Bytes one image export run may write in all (one whole-document export call; a Python
// ImageWriter counts them for each document it writes from, and once for streams that carry no
// document). The decoded data of each image is held to kMaxDecodedStreamSize (an indexed image's
// bitmap, its colours in place of its indices, can be a few times larger, within the BMP format's
// 4 GiB), but a page that draws one large image many times would otherwise write it once per draw
// and fill any disk. An export whose file would pass it is skipped, as a failed export is (the
// image stays in its page), and so is every later export of the run, without decoding.
inline constexpr std::uint64_t kMaxImageExportBytes = std::uint64_t{4} << 30;

// Image streams one document's export remembers (the file each gave, or its failure), so that a
// stream drawn again is copied instead of decoded again; the least recently drawn is forgotten
// first. A few hundred bytes each.
inline constexpr std::size_t kImageExportMemoEntries = 4096;

// Characters of an image's name that go into the name of its exported file. Names come from the
// file, and file systems refuse file names of more than 255 bytes.
inline constexpr std::size_t kMaxImageNameLength = 100;

// Decoded content one page may run: its content streams and the forms it draws, together. A
// page naming one compressed stream a thousand times, or drawing a form that decodes to the
// limit above again and again, would otherwise decode and hold it each time. Streams and forms
// past it are left out.
inline constexpr std::size_t kMaxPageContentBytes = kMaxDecodedStreamSize;

// Decoded font programs one page may read, over its content and the forms it draws: a page
// can name many font objects, each with a program that inflates to the stream limit. Each font
// object counts once per page, whether it is built or taken from the document's font cache.
// A program that would pass it is left out (the font is built from its dictionary alone), and
// so is every later one on the page.
inline constexpr std::size_t kMaxPageFontProgramBytes = kMaxDecodedStreamSize;

// Pixels in one line of a Group 4 fax image decoded for a caller or for image export (which
// writes wider data as stored). The Python decoder classes keep lines at a byte per pixel and a
// single coded bit can complete a whole line, so the width multiplies the work and memory every
// coded bit may cause there; what they produce is bounded by kMaxDecodedStreamSize, counted as
// packed rows. Image export keeps lines as their changes, at no cost per pixel of width. Fax and
// scan widths stay far below it.
inline constexpr std::size_t kMaxFaxLineWidth = std::size_t{1} << 20;

// Entries one expanded range may produce (cidrange, bfrange).
inline constexpr std::size_t kMaxRangeEntries = 1 << 20;

// CIDs one range of a W array (first, last, width) may set, counted from its first; a triple
// such as 0 4294967295 500 would otherwise ask for four billion entries.
inline constexpr std::uint64_t kMaxWidthRangeSpan = 65'536;
// Widths one W array may store over all its ranges and lists; CIDs past this keep the default
// width.
inline constexpr std::size_t kMaxWidthEntries = 1'000'000;

// Decoded bytes of one ToUnicode stream that are read. A CMap for every glyph of a large CJK
// font takes about a megabyte; a few kilobytes of compressed filler would otherwise be decoded
// and tokenized to the stream limit for each font naming it.
inline constexpr std::size_t kMaxToUnicodeBytes = std::size_t{8} << 20;

// Map entries one ToUnicode stream may add, over all its sections. One cidrange line alone can
// ask for every scalar value (1,112,064 entries); later lines are skipped once this is spent.
inline constexpr std::size_t kMaxToUnicodeEntries = 2'000'000;

// Code-space ranges one embedded CMap stream may declare; each code of a string is tried against
// them. Real maps declare a handful; later ones are ignored.
inline constexpr std::size_t kMaxCodespaceRanges = 256;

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

// Rows and columns of a table cell's text laid out as a character grid: the grid's width and
// height, the line feeds that the position of a line asks for and the spaces that the position of
// a word asks for. The grid follows the cell's box and the words' positions, so one huge cell
// holding a character would otherwise ask for petabytes of spaces. Past the bound, a line or a
// word keeps only the one line feed or space that separates it from the one before.
inline constexpr std::int64_t kMaxLayoutTextGrid = 10'000;

// Work of one hierarchical grouping of a page's text boxes: entries queued (pairs of elements
// and pairs of tree nodes) and entries taken from the queue or held back. A dense page of 5,000
// word boxes queues about 4 million entries (10,000 boxes: 13 million, growing with the square),
// and a chain of 20,000 boxes, each group the closest partner of the next box, takes about 100
// million steps. Past either bound the elements left are merged in position order: a page stays
// within seconds and its queue within a few hundred megabytes.
inline constexpr std::size_t kMaxGroupingQueueEntries = std::size_t{1} << 23;
inline constexpr std::size_t kMaxGroupingSteps = std::size_t{1} << 27;

// Table finding on one page. Every pair of a vertical and a horizontal ruling edge that meet is
// an intersection, so a few thousand crossing lines (a file of a hundred kilobytes) give
// millions of them, at a few hundred bytes each. Past this many pairs the page gives no table.
// A millimetre grid over an A0 sheet holds about a million.
inline constexpr std::size_t kMaxIntersectionPairs = std::size_t{1} << 21;
// Candidate corners the cell search may try on one page. Each point tries the points below it
// against the points to its right until a cell closes, so one long edge crossed by many short
// ones that close nothing costs the square of their number. Past this many tries the page gives
// no cells and so no table; ruled tables close their cells at the first tries.
inline constexpr std::size_t kMaxCellSearchSteps = std::size_t{1} << 25;

}  // namespace veltrin::limits
