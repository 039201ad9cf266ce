// Layout items from an analysed text layout, for callers that want items: the text boxes in
// reading order (numbered when grouped), the empty lines, and the groups holding copies of the
// boxes. Each character is made once, by the CharSource.
#pragma once

#include <optional>
#include <vector>

#include "core/layout/analysis/text_layout.hpp"
#include "core/layout/container.hpp"

namespace veltrin {

struct TextLayoutItems {
  std::vector<TextBoxType> boxes;         // reading order
  std::vector<TextLineType> empty_lines;  // creation order
  // With boxes_flow, unless the caller declined them.
  std::optional<std::vector<LTTextGroup>> groups;
};

TextLayoutItems take_text_layout_items(TextLayout& layout, CharSource& chars, bool keep_groups);

// The container's items after analysis: the boxes, then `others` in their order, then the empty
// lines; the groups replace the container's when they were made.
void fill_analysed_container(LTLayoutContainer& container, TextLayoutItems made,
                             std::vector<LTItem> others);

}  // namespace veltrin
