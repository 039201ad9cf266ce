// What happens to the text of a word beyond joining its characters: ligature glyphs expanded to
// their letters, the display-order transform under the default directions, and the script class
// that decides how a line holding right-to-left words is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/layout/table/settings.hpp"

namespace veltrin::table {

enum class WordBidiClass : std::uint8_t {
  Rtl = 0,      // holds right-to-left script
  Ltr = 1,      // holds a letter and no right-to-left script
  Neutral = 2,  // neither: digits, punctuation, symbols, nothing
};

// The letters of a Latin ligature (U+FB00 to U+FB06) when `expand` is set and the text is
// exactly that one character; a copy of the text otherwise.
std::string expand_ligature(std::string_view text, bool expand);
// The same as a view: of static text for a ligature, else of `text` itself.
std::string_view expand_ligature_view(std::string_view text, bool expand);

// reorder_text_for_output, skipping the bidirectional algorithm for ASCII text, whose display
// order is its logical order.
std::string display_order(std::string_view text);

// Display order (display_order) when the settings are the default horizontal ones:
// lines top to bottom, characters left to right, horizontal_ltr set. The group a word came from
// plays no part. Otherwise an unchanged copy.
std::string maybe_reorder_bidi_default(std::string_view text, const TextSettings& settings);

// True when a character lies in a Hebrew or Arabic block, their presentation forms, the Rumi
// numerals or the Arabic mathematical letters.
bool contains_rtl_script(std::string_view text);

// Rtl when the text holds right-to-left script, else Ltr when it holds an alphabetic character,
// else Neutral (also for empty text).
WordBidiClass word_bidi_class(std::string_view text);

}  // namespace veltrin::table
