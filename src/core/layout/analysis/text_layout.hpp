// The analysis of one container's characters by id: characters into lines, lines into boxes,
// boxes into reading order (through a hierarchy of groups when boxes_flow is set). Nothing here
// makes a layout item: the text writer reads the result as it is, and whoever wants items makes
// them from it (text_layout_items.hpp), each character once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/layout/analysis/layout_arena.hpp"
#include "core/layout/analysis/textbox_grouping.hpp"
#include "core/layout/params.hpp"

namespace veltrin {

struct TextLayout {
  LayoutArena arena;
  // The boxes in reading order; each box's lines stand in their own reading order.
  std::vector<BoxId> boxes;
  // Per BoxId: the union of its lines' boxes in the order grouping gathered them, and its
  // reading-order number (-1 when the boxes were not grouped).
  std::vector<LTComponent> box_components;
  std::vector<std::int32_t> box_index;
  // The empty lines, in creation order.
  std::vector<LineId> empty_lines;
  // With boxes_flow: the groups, each group's children in reading order.
  std::optional<GroupForest> groups;
  // Every line's text (its elements' texts in order), taken once: line i's is
  // line_texts[line_text_start[i] ... line_text_start[i + 1]).
  std::string line_texts;
  std::vector<std::size_t> line_text_start;

  std::string_view line_text(LineId id) const {
    return std::string_view(line_texts)
        .substr(line_text_start[id.index], line_text_start[id.index + 1] - line_text_start[id.index]);
  }
  // The line's text through the output transform (display order, presentation forms folded),
  // appended to `out`.
  void append_output_text(LineId id, std::string& out) const;
};

// Analyses the characters pushed into `arena` (at least one).
TextLayout lay_out_text(LayoutArena arena, const LAParams& laparams);

}  // namespace veltrin
