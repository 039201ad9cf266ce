// Grouping a container's characters into text lines: one pass over the characters in drawing
// order, each compared with the one before it. Lines are written into the layout arena and
// refer to characters by id; word spaces and line ends are created as annotations.
#pragma once

#include <vector>

#include "core/layout/analysis/layout_arena.hpp"
#include "core/layout/params.hpp"

namespace veltrin {

// Whether b continues a's horizontal line: enough vertical overlap (line_overlap of the smaller
// height) and a gap below char_margin times the larger width. All tests are strict.
bool chars_halign(const LayoutChar& a, const LayoutChar& b, const LAParams& params);
// The same across the other axis, and only with detect_vertical.
bool chars_valign(const LayoutChar& a, const LayoutChar& b, const LAParams& params);

// Appends the character to the line, with a word space before it when it stands further than
// word_margin times its own larger dimension from the previous character.
// The line is the arena's line being filled (see LayoutArena::append_element).
void add_char_to_horizontal_line_arena(LayoutArena& arena, ArenaTextLineHorizontal& line,
                                       const LayoutChar& ch, CharId id, double word_margin);
void add_char_to_vertical_line_arena(LayoutArena& arena, ArenaTextLineVertical& line,
                                     const LayoutChar& ch, CharId id, double word_margin);

// Ends the line with a line feed; its box does not change.
void analyze_line(LayoutArena& arena, LineId id);

// Puts every character of the arena into exactly one line, keeping their order inside each
// line, and returns the new lines in creation order. Each line ends with its line end.
std::vector<LineId> group_objects_arena(const LAParams& params, LayoutArena& arena);

}  // namespace veltrin
