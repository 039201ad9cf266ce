// The reader of a font's ToUnicode stream. It reads the bfchar, bfrange, cidchar and cidrange
// sections line by line and ignores everything else (code space ranges, usecmap, names, writing
// mode). Malformed input is skipped at the smallest unit; nothing fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/font/unicode_map.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

// Never fails. When the line-by-line reading finds nothing, the stream is read again as a run of
// tokens (a map written on one line, or with an end keyword on a data line).
UnicodeMap parse_tounicode_cmap(ByteView data);

// Every text from a "<" to the next ">", both included, in order; an unterminated "<" gives
// nothing.
std::vector<std::string_view> extract_hex_sequences(std::string_view line);

// A hexadecimal number once every leading "<" and trailing ">" is removed.
std::optional<std::uint32_t> parse_hex_value(std::string_view token);

// Hexadecimal bytes once every leading "<" and trailing ">" is removed: two digits per byte, an
// even count, nothing else (so white space inside makes the token unreadable).
std::optional<Bytes> parse_hex_bytes(std::string_view token);

}  // namespace veltrin
