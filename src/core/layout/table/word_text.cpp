#include "core/layout/table/word_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/layout/bidi.hpp"
#include "core/utils/text.hpp"
#include "core/utils/unicode_props.hpp"

namespace veltrin::table {
namespace {

// U+FB00 to U+FB06 in order; their UTF-8 forms are EF AC 80 to EF AC 86.
constexpr std::array<std::string_view, 7> kLigatureLetters = {"ff", "fi", "fl", "ffi",
                                                              "ffl", "st", "st"};

constexpr std::array<std::pair<char32_t, char32_t>, 9> kRtlRanges = {{
    {0x0590, 0x05FF},    // Hebrew
    {0x0600, 0x06FF},    // Arabic
    {0x0750, 0x077F},    // Arabic Supplement
    {0x0870, 0x089F},    // Arabic Extended-B
    {0x08A0, 0x08FF},    // Arabic Extended-A
    {0xFB1D, 0xFDFF},    // Hebrew and Arabic presentation forms (A)
    {0xFE70, 0xFEFF},    // Arabic Presentation Forms-B
    {0x10E60, 0x10E7F},  // Rumi Numeral Symbols
    {0x1EE00, 0x1EEFF},  // Arabic Mathematical Alphabetic Symbols
}};

bool is_rtl_char(char32_t c) {
  for (const auto& [lo, hi] : kRtlRanges) {
    if (c >= lo && c <= hi) return true;
  }
  return false;
}

// Calls f(code point) for every well-formed character until f returns true; says whether it did.
template <typename F>
bool any_char(std::string_view text, F f) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::int32_t cp = decode_utf8_at(text, i);
    if (cp >= 0 && f(static_cast<char32_t>(cp))) return true;
  }
  return false;
}

}  // namespace

std::string_view expand_ligature_view(std::string_view text, bool expand) {
  if (expand && text.size() == 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xAC) {
    const auto last = static_cast<unsigned char>(text[2]);
    if (last >= 0x80 && last <= 0x86) return kLigatureLetters[last - 0x80];
  }
  return text;
}

std::string expand_ligature(std::string_view text, bool expand) {
  return std::string(expand_ligature_view(text, expand));
}

std::string display_order(std::string_view text) {
  // ASCII holds no right-to-left or embedding character and no presentation form.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? std::string(text) : reorder_text_for_output(text);
}

std::string maybe_reorder_bidi_default(std::string_view text, const TextSettings& settings) {
  if (settings.line_dir == TextDir::Ttb && settings.char_dir == TextDir::Ltr &&
      settings.horizontal_ltr) {
    return display_order(text);
  }
  return std::string(text);
}

bool contains_rtl_script(std::string_view text) { return any_char(text, is_rtl_char); }

WordBidiClass word_bidi_class(std::string_view text) {
  if (contains_rtl_script(text)) return WordBidiClass::Rtl;
  if (any_char(text, [](char32_t c) { return is_alphabetic(c); })) return WordBidiClass::Ltr;
  return WordBidiClass::Neutral;
}

}  // namespace veltrin::table
