// What the two readings of a ToUnicode stream (by lines, and by tokens) share: one entry of each
// section kind turned into map entries, under one budget of entries per stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/font/unicode_map.hpp"

namespace veltrin {

// The CIDs lo to hi of a range entry.
struct CidSpan {
  std::uint32_t lo;
  std::uint32_t hi;
};

class ToUnicodeBuilder {
 public:
  explicit ToUnicodeBuilder(UnicodeMap& map);

  // Both bounds must read as hexadecimal numbers.
  static std::optional<CidSpan> span(std::string_view lo, std::string_view hi);

  // True once the stream's budget of entries is spent: every later entry is skipped.
  bool exhausted() const { return budget_ == 0; }

  // <code> <UTF-16BE text>
  void bfchar(std::string_view src, std::string_view dst);
  // <lo> <hi> <UTF-16BE text of lo>
  void bfrange(CidSpan span, std::string_view dst);
  // <lo> <hi> [<text> ...]: the destination at `index` is the text of CID lo + index; an
  // unreadable one still takes its CID. False once no later destination can add anything (past
  // hi, or the budget spent), so callers stop early on long arrays.
  bool bfrange_item(CidSpan span, std::uint64_t index, std::string_view dst);
  // <code> decimal code point
  void cidchar(std::string_view cid, std::string_view number);
  // <lo> <hi> decimal code point of lo
  void cidrange(std::string_view lo, std::string_view hi, std::string_view number);

 private:
  // Takes one entry from the budget; false when none is left.
  bool take();

  UnicodeMap& map_;
  std::size_t budget_;
};

// Reads the whole text as tokens, the begin and end keywords delimiting the sections.
void read_tounicode_tokens(std::string_view text, ToUnicodeBuilder& builder);

}  // namespace veltrin
