// Plain cell text: the words of the cell's characters grouped into lines, each line in order
// along the character direction and joined by single spaces, lines joined by line feeds. A line
// that holds right-to-left script reads its words from the right.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/layout/arena.hpp"
#include "core/layout/table/records.hpp"
#include "core/layout/table/settings.hpp"

namespace veltrin::table {

// The text of chars[id] for the ids (in that order); no ids give "".
std::string extract_text_from_char_ids(std::span<const CharObj> chars,
                                       std::span<const CharId> ids, const TextSettings& settings,
                                       const ArenaLookup& arena);

// The text of the characters; no characters, or only blank ones, give "".
std::string extract_text_refs(std::span<const CharObj* const> chars, const TextSettings& settings,
                              const ArenaLookup& arena);

// Words of one line in left-to-right position order, put in the reading order of a
// right-to-left line: runs of words of one script class (Rtl, Ltr, Neutral each apart), the
// words of every Rtl run reversed, then the runs reversed.
std::vector<const WordObj*> reorder_visual_words_for_rtl_line(
    std::span<const WordObj* const> words);

// Lines joined into one text. Lines are reversed for line_dir Btt and Rtl and each line's
// characters for char_dir Rtl. Lines stacked vertically (Ttb, Btt) are joined by line feeds;
// lines side by side (Ltr, Rtl) are columns, transposed into rows after padding them with
// spaces to one length (on the left for char_dir Btt, else on the right).
std::string textmap_to_string(std::span<const std::string> lines, TextDir line_dir,
                              TextDir char_dir);

}  // namespace veltrin::table
