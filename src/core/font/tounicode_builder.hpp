// What the two readings of a ToUnicode stream (by lines, and by tokens) share: one entry of each
// section kind turned into map entries, under one budget of entries per stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/font/unicode_map.hpp"

namespace veltrin {

class ToUnicodeBuilder {
 public:
  explicit ToUnicodeBuilder(UnicodeMap& map);

  // True once the stream's budget of entries is spent: every later entry is skipped.
  bool exhausted() const { return budget_ == 0; }

  // <code> <UTF-16BE text>
  void bfchar(std::string_view src, std::string_view dst);
  // <lo> <hi> <UTF-16BE text of lo>, or with `array_form` one destination per CID from lo
  // (those beyond hi ignored, an unreadable one still taking its CID).
  void bfrange(std::string_view lo, std::string_view hi, std::span<const std::string_view> dsts,
               bool array_form);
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
