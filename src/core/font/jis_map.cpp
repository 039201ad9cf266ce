/*
 * Builds a fixed JIS row/cell-to-text map: hiragana row 0x24, katakana row 0x25 and seven kanji in
 * row 0x30.
 */
#include "core/font/jis_map.hpp"

#include "core/font/font_text.hpp"

namespace veltrin {

UnicodeMap create_jis_unicode_map() {
  UnicodeMap map;
  for (std::uint32_t cell = 0x21; cell <= 0x73; ++cell) {
    // Example: cell 0x21 maps CID 0x2421 to U+3041.
    map.add_cid2unichr(0x2400 + cell, char_text(0x3020 + cell));  // hiragana
  }
  for (std::uint32_t cell = 0x21; cell <= 0x76; ++cell) {
    map.add_cid2unichr(0x2500 + cell, char_text(0x3080 + cell));  // katakana
  }
  add_jis_kanji_mappings(map);
  return map;
}

void add_jis_kanji_mappings(UnicodeMap& map) {
  constexpr char32_t kKanji[] = {0x4E9C, 0x5516, 0x5A03, 0x963F, 0x54C0, 0x611B, 0x6328};
  std::uint32_t cid = 0x3021;
  for (char32_t cp : kKanji) map.add_cid2unichr(cid++, char_text(cp));
}

}  // namespace veltrin
