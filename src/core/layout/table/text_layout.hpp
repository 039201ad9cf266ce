// Layout cell text: the cell as a grid of characters, 7.25 units per column and 13 units per
// row, into which lines and words are placed by their positions, so the text keeps the cell's
// arrangement with spaces and line feeds. The grid is bounded by limits::kMaxLayoutTextGrid.
#pragma once

#include <span>
#include <string>

#include "core/layout/arena.hpp"
#include "core/layout/table/bbox.hpp"
#include "core/layout/table/records.hpp"
#include "core/layout/table/settings.hpp"

namespace veltrin::table {

inline constexpr double kLayoutColumnWidth = 7.25;
inline constexpr double kLayoutRowHeight = 13.0;

// The laid-out text of chars[id] for the ids (in that order) within `layout_bbox`; no ids give
// "".
std::string extract_text_from_char_ids_layout(std::span<const CharObj> chars,
                                              std::span<const CharId> ids,
                                              const TextSettings& settings,
                                              const BBox& layout_bbox, const ArenaLookup& arena);

// The laid-out text of the characters; no words (no characters, or only blank ones) give "",
// not a grid of spaces.
std::string extract_text_layout_refs(std::span<const CharObj* const> chars,
                                     const TextSettings& settings, const BBox& layout_bbox,
                                     const ArenaLookup& arena);

// Where a box starts along a direction: Ttb top, Btt bottom, Ltr x0, Rtl x1.
double bbox_origin(const BBox& bbox, TextDir dir);
// The same for a word (the sign of the direction is applied to differences by the caller).
double word_position(const WordObj& word, TextDir dir);

}  // namespace veltrin::table
