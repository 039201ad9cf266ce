// Text helpers of the writers and the document layer: PDF text-string decoding, escaping for
// XML/HTML, shortening for display, and alphabetic and roman numbering. Text is UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

// The code point of each byte under PDFDocEncoding. The positions the published table leaves
// undefined hold their own value for control codes, and U+0000 for 0x7F, 0x9F and 0xAD.
const std::array<char32_t, 256>& pdfdoc_encoding();

// Appends the UTF-8 form of a code point (the caller passes a scalar value).
void append_utf8(std::string& out, char32_t cp);

// UTF-16BE as text: a final odd byte is ignored and a high surrogate followed by a low one gives
// one character; any other surrogate unit becomes U+FFFD or is dropped.
enum class UnpairedSurrogates : std::uint8_t { Replace, Drop };
std::string decode_utf16be(ByteView bytes, UnpairedSurrogates unpaired);

// Text of a PDF text string: UTF-16BE after an FE FF mark (a final odd byte ignored, unpaired
// surrogates turned into U+FFFD), otherwise PDFDocEncoding byte by byte. Never fails.
std::string decode_text(ByteView bytes);

// Either a view of the caller's text, or a new string: what a function that usually has
// nothing to change returns, so the common case costs no allocation.
class CowText {
 public:
  explicit CowText(std::string_view borrowed) : value_(borrowed) {}
  explicit CowText(std::string owned) : value_(std::move(owned)) {}

  bool is_borrowed() const { return std::holds_alternative<std::string_view>(value_); }
  std::string_view view() const {
    if (const auto* s = std::get_if<std::string>(&value_)) return *s;
    return std::get<std::string_view>(value_);
  }
  operator std::string_view() const { return view(); }  // NOLINT: a view is what callers want
  std::string into_string() && {
    if (auto* s = std::get_if<std::string>(&value_)) return std::move(*s);
    return std::string(std::get<std::string_view>(value_));
  }

 private:
  std::variant<std::string_view, std::string> value_;
};

// XML/HTML escaping of & < > " ' as &amp; &lt; &gt; &quot; &#x27;; every other character,
// control characters included, passes unchanged. Borrows the input when there is nothing to
// escape. The view must outlive the result.
CowText enc(std::string_view text);
// The same escaping appended to `out`, for writers that build their output in one buffer.
void append_enc(std::string& out, std::string_view text);

// The code point of the UTF-8 sequence at text[i], moving i past it. An invalid sequence gives
// -1 and moves i past its longest prefix that could still have become valid (at least one
// byte), the unit that lenient decoders replace by one U+FFFD.
std::int32_t decode_utf8_at(std::string_view text, std::size_t& i);

// Bytes as text, with every invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(ByteView bytes);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(ByteView bytes);

// Characters a debug form writes as escapes: the general categories Cc, Cf, Cs, Co, Cn, Zl and
// Zp, and every space separator (Zs) except U+0020.
bool is_nonprintable(char32_t cp);

// The text between double quotation marks in the debug form the writers share: a backslash
// before " and \, the escapes \t \r \n \0, and \u{hex} (lower-case, unpadded) for the other
// non-printable characters. Invalid UTF-8 is written as U+FFFD.
void append_quoted_debug(std::string& out, std::string_view text);

// The text without its U+0000 characters.
std::string make_compat_str(std::string_view text);

// Shortening for display, counted in characters: up to 6, the first `size` characters; longer
// texts keep (size - 5) / 2 characters at each end around " ... ".
std::string shorten_str(std::string_view text, std::uint64_t size);

// Lower-case bijective base 26 (1 a, 26 z, 27 aa). 0 is refused: InvalidArgument whose text is
// "value must be positive".
Result<std::string> format_int_alpha(std::uint32_t value);
// Lower-case roman numeral for 1 to 3999. Other values are refused: InvalidArgument whose text
// is "value must be in range 1..4000".
Result<std::string> format_int_roman(std::uint32_t value);

}  // namespace veltrin
