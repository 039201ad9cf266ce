#include "core/layout/analysis/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <utility>

#include "core/layout/analysis/box_grouping.hpp"
#include "core/layout/analysis/box_order.hpp"
#include "core/layout/analysis/group_order.hpp"
#include "core/layout/analysis/line_grouping.hpp"
#include "core/layout/bidi.hpp"
#include "core/utils/fatal.hpp"

namespace veltrin {
namespace {

// Drops lines of the other orientation (grouping never mixes them) and returns the union of the
// rest, in member order, from the empty box: what a text box made of them covers.
LTComponent settle_box(const LayoutArena& arena, ArenaTextBox& box) {
  LTComponent component = LTComponent::empty_box();
  std::erase_if(box.lines, [&](LineId id) { return arena.line_is_vertical(id) != box.vertical; });
  for (LineId id : box.lines) component.include(arena.line_bbox(id));
  return component;
}

// The reading order of a box's lines, as the text boxes' own analyze gives it.
void order_box_lines(const LayoutArena& arena, ArenaTextBox& box) {
  if (box.lines.size() < 2) return;
  const bool vertical = box.vertical;
  auto key = [&](LineId id) {
    const LTComponent& c = arena.line_bbox(id);
    return vertical ? c.x1 : c.y1;
  };
  std::stable_sort(box.lines.begin(), box.lines.end(),
                   [&key](LineId a, LineId b) { return line_key_before(key(a), key(b)); });
}

}  // namespace

TextLayout lay_out_text(LayoutArena arena, const LAParams& laparams) {
  TextLayout out;
  const std::vector<LineId> lines = group_objects_arena(laparams, arena);
  // Every line's text, for the test of empty lines and for whoever writes the text.
  out.line_text_start.reserve(arena.lines.size() + 1);
  for (std::size_t i = 0; i < arena.lines.size(); ++i) {
    out.line_text_start.push_back(out.line_texts.size());
    arena.append_line_text(LineId{i}, out.line_texts);
  }
  out.line_text_start.push_back(out.line_texts.size());
  std::vector<LineId> filled;
  filled.reserve(lines.size());
  for (LineId id : lines) {
    (arena.line_is_empty(id, out.line_text(id)) ? out.empty_lines : filled).push_back(id);
  }
  const std::vector<BoxId> box_ids = group_textlines_arena(laparams, arena, filled);
  const std::size_t n = arena.boxes.size();
  // Ids and positions in the box lists below are one and the same.
  if (box_ids.size() != n) fatal_error("lay_out_text: the arena held boxes already");

  out.box_components.reserve(n);
  std::vector<std::uint8_t> vertical;
  vertical.reserve(n);
  for (ArenaTextBox& box : arena.boxes) {
    out.box_components.push_back(settle_box(arena, box));
    vertical.push_back(box.vertical ? 1 : 0);
    order_box_lines(arena, box);
  }
  out.box_index.assign(n, -1);

  if (!laparams.boxes_flow) {
    std::vector<std::pair<BoxOrderKey, std::size_t>> keyed;
    keyed.reserve(box_ids.size());
    for (BoxId id : box_ids) {
      keyed.emplace_back(box_order_key(out.box_components[id.index], vertical[id.index] != 0),
                         id.index);
    }
    // The id as last key makes the order that of a stable sort.
    std::sort(keyed.begin(), keyed.end());
    out.boxes.reserve(keyed.size());
    for (const auto& entry : keyed) out.boxes.push_back(BoxId{entry.second});
  } else {
    GroupForest forest = group_textboxes_forest(out.box_components, vertical);
    order_forest(forest, out.box_components, *laparams.boxes_flow);
    std::int32_t next = 0;
    for_each_forest_box(forest, [&](std::uint32_t box) {
      out.box_index[box] = next++;
      out.boxes.push_back(BoxId{box});
    });
    out.groups = std::move(forest);
  }
  out.arena = std::move(arena);
  return out;
}

void TextLayout::append_output_text(LineId id, std::string& out) const {
  append_text_for_output(out, line_text(id));
}

}  // namespace veltrin
