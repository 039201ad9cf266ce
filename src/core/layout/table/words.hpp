// Words from characters. Characters are split by orientation (upright, then rotated), each
// group into lines clustered across the line direction and ordered along the character
// direction, and each line into words at gaps, at blank characters and at split characters.
// A word's text joins its characters' texts with ligatures expanded and, under the default
// directions, in display order. Characters are handled by reference throughout; only the
// finished words own their text.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/layout/arena.hpp"
#include "core/layout/table/bbox.hpp"
#include "core/layout/table/records.hpp"
#include "core/layout/table/settings.hpp"

namespace veltrin::table {

// One line of a group: its characters in line order and the direction its words are cut along.
struct CharLine {
  std::vector<const CharObj*> chars;
  TextDir direction = TextDir::Ltr;
};

// A word together with the characters it was built from, in word order.
struct WordChars {
  WordObj word;
  std::vector<const CharObj*> chars;
};

// The words of the characters: the upright group's words first, then the rotated group's.
std::vector<WordObj> extract_words(std::span<const CharObj> chars, const TextSettings& settings,
                                   const ArenaLookup& arena);
std::vector<WordObj> extract_words_refs(std::span<const CharObj* const> chars,
                                        const TextSettings& settings, const ArenaLookup& arena);
// The same words, each with its characters.
std::vector<WordChars> extract_word_map(std::span<const CharObj* const> chars,
                                        const TextSettings& settings, const ArenaLookup& arena);

// The lines of one orientation group (the first character's `upright` decides; an empty group
// counts as upright): clusters of the line key within x_tolerance or y_tolerance, in ascending
// key order, each sorted stably along the character direction.
std::vector<CharLine> iter_chars_to_lines(std::span<const CharObj* const> chars,
                                          const TextSettings& settings);

// The words of one line, each a non-empty list of characters in line order. Blank characters
// (all white space, or empty) end a word and join none unless keep_blank_chars is set; a
// character whose text occurs in split_at_punctuation stands alone.
std::vector<std::vector<const CharObj*>> iter_chars_to_words(
    std::span<const CharObj* const> ordered, TextDir direction, const TextSettings& settings,
    const ArenaLookup& arena);

// Whether `curr` starts a new word after `prev`: it steps back against the direction, lies
// beyond the tolerance past prev's end, or is off prev's line by more than the other tolerance.
// Comparisons are strict; one with a NaN is false.
bool char_begins_new_word(const CharObj& prev, const CharObj& curr, TextDir direction,
                          double x_tolerance, double y_tolerance);

// The word of the characters (non-empty, in word order).
WordObj merge_chars(std::span<const CharObj* const> ordered, const TextSettings& settings,
                    const ArenaLookup& arena);

// The character's text, borrowed from the arena.
inline std::string_view char_text(const CharObj& c, const ArenaLookup& arena) {
  return arena.resolve(c.text);
}

// The box around the characters; a coordinate that is NaN in every character keeps its
// starting infinity (+inf for x0 and top, -inf for x1 and bottom).
BBox bbox_from_chars(std::span<const CharObj* const> chars);

}  // namespace veltrin::table
