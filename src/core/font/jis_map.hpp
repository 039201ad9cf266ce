// A small built-in CID-to-text map for Japanese fonts that carry no map of their own: the
// hiragana and katakana rows and seven kanji of the JIS X 0208 character set, keyed by their
// two-byte row/cell values.
#pragma once

#include "core/font/unicode_map.hpp"

namespace veltrin {

UnicodeMap create_jis_unicode_map();

// The seven kanji at 0x3021 to 0x3027.
void add_jis_kanji_mappings(UnicodeMap& map);

}  // namespace veltrin
