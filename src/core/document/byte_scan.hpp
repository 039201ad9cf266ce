// Byte scans of the file structure: whitespace, decimal numbers, keywords, the last startxref,
// the end of stream data and the object headers of the whole-file scan. Only space, CR and LF
// count as whitespace here (a tab is data), except in the object-header pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"
#include "core/utils/text.hpp"

namespace veltrin::scan {

inline bool is_space(std::uint8_t b) { return b == ' ' || b == '\n' || b == '\r'; }
inline bool is_digit(std::uint8_t b) { return b >= '0' && b <= '9'; }

// The first position at or after `pos` that is not space, CR or LF.
std::size_t skip_space(ByteView data, std::size_t pos);
// True when the bytes at `pos` are exactly `word`.
bool starts_with(ByteView data, std::size_t pos, std::string_view word);
// The first occurrence of `needle` at or after `from`.
std::optional<std::size_t> find(ByteView data, std::string_view needle, std::size_t from = 0);
// Every occurrence of `needle`, ascending (occurrences may not overlap one another).
std::vector<std::size_t> find_all(ByteView data, std::string_view needle);

struct NumberRead {
  std::int64_t value;
  std::size_t consumed;  // sign included
};
// A decimal integer at the very start: an optional "-", then ASCII digits.
Result<NumberRead> read_number(ByteView bytes);

// The position named after the last "startxref" lying wholly in the last 1024 bytes.
Result<std::uint64_t> find_startxref(ByteView data);

// The length of the stream data before the first "endstream", with the whitespace before the
// keyword removed; none when the keyword does not occur.
std::optional<std::size_t> find_endstream(ByteView bytes);

// The position of the last "trailer" whose bytes end before the last byte of the data.
std::optional<std::size_t> find_trailer_keyword(ByteView data);

// One match of `digits ws+ digits ws+ "obj"` followed by a non-word byte or the end, with ASCII
// digits and ASCII whitespace. Numbers that do not fit 32 bits are absent, but the match still
// counts (the scan goes on after it).
struct ObjectHeader {
  std::size_t offset;  // first digit of the object number
  std::size_t end;     // just after "obj"
  std::optional<std::uint32_t> objid;
  std::optional<std::uint32_t> genno;
};
// Successive non-overlapping matches from the start of the data.
std::vector<ObjectHeader> scan_object_headers(ByteView data);

// Bytes as text, with every invalid UTF-8 sequence replaced by U+FFFD.
using veltrin::lossy_utf8;

}  // namespace veltrin::scan
