/*
 * Turns an analysed text layout into layout items and puts them in a container.
 * take_text_layout_items takes each box from the arena once and gives it its grouping component
 * and reading-order number. It copies the boxes into groups when asked, then moves them out in
 * reading order. fill_analysed_container then replaces the container's items with those results.
 */
#include "core/layout/analysis/text_layout_items.hpp"

#include <cstddef>
#include <optional>
#include <utility>

#include "core/utils/fatal.hpp"

namespace veltrin {
TextLayoutItems take_text_layout_items(TextLayout& layout, CharSource& chars, bool keep_groups) {
  LayoutArena& arena = layout.arena;
  std::vector<TextBoxType> by_id;
  by_id.reserve(arena.boxes.size());
  // by_id is indexed by BoxId, so both the forest's box numbers and layout.boxes can look boxes up
  // in it.
  for (std::size_t i = 0; i < arena.boxes.size(); ++i) {
    TextBoxType box = arena.take_box(BoxId{i}, chars);
    std::visit(
        [&](auto& b) {
          b.component = layout.box_components[i];
          b.index = layout.box_index[i];
        },
        static_cast<TextBoxType::variant&>(box));
    by_id.push_back(std::move(box));
  }
  TextLayoutItems out;
  if (layout.groups && keep_groups) {
    // The groups hold copies of the boxes.
    out.groups = groups_from_forest(*layout.groups, [&by_id](std::uint32_t box) {
      return TextGroupElement(std::in_place_type<TextBoxType>, by_id[box]);
    });
  }
  out.boxes.reserve(layout.boxes.size());
  for (BoxId id : layout.boxes) out.boxes.push_back(std::move(by_id[id.index]));
  out.empty_lines.reserve(layout.empty_lines.size());
  for (LineId id : layout.empty_lines) out.empty_lines.push_back(arena.take_line(id, chars));
  return out;
}

void fill_analysed_container(LTLayoutContainer& container, TextLayoutItems made,
                             std::vector<LTItem> others) {
  std::vector<LTItem>& items = container.items;
  items.clear();
  items.reserve(made.boxes.size() + others.size() + made.empty_lines.size());
  for (TextBoxType& box : made.boxes) {
    items.emplace_back(std::in_place_type<TextBoxType>, std::move(box));
  }
  for (LTItem& item : others) items.push_back(std::move(item));
  for (TextLineType& line : made.empty_lines) {
    items.emplace_back(std::in_place_type<TextLineType>, std::move(line));
  }
  // Without new groups, the container keeps the groups it already had.
  if (made.groups) container.groups = std::move(made.groups);
}

}  // namespace veltrin
