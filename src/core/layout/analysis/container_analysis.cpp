// The page analysis driver: characters into lines, lines into boxes, boxes into reading order
// (through a hierarchy of groups when boxes_flow is set).
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <numeric>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "core/layout/analysis/box_grouping.hpp"
#include "core/layout/analysis/box_order.hpp"
#include "core/layout/analysis/group_order.hpp"
#include "core/layout/analysis/layout_arena.hpp"
#include "core/layout/analysis/line_grouping.hpp"
#include "core/layout/analysis/textbox_grouping.hpp"
#include "core/layout/params.hpp"
#include "core/layout/types.hpp"

namespace veltrin {
namespace {

// Orders the lines inside each box and returns the positions of the boxes in reading order.
// Without boxes_flow the boxes keep their places and take a fixed order; `groups` is left as it
// was. With it, the boxes are grouped, ordered and numbered, `groups` receives the groups, and
// `boxes` becomes the numbered copies in the order of their numbers. Without keep_groups the
// boxes are moved out of the groups and `groups` is left as it was.
std::vector<std::size_t> arrange_boxes(std::vector<TextBoxType>& boxes, const LAParams& laparams,
                                       std::optional<std::vector<LTTextGroup>>& groups,
                                       bool keep_groups) {
  if (!laparams.boxes_flow) {
    for (TextBoxType& box : boxes) box.analyze();
    return order_without_grouping(boxes);
  }
  std::vector<LTTextGroup> made = group_textboxes_exact_owned(laparams, std::exchange(boxes, {}));
  IndexAssigner counter;
  for (LTTextGroup& group : made) {
    group.analyze(laparams);
    counter.run(group);
  }
  for (LTTextGroup& group : made) {
    std::vector<TextBoxType> taken =
        keep_groups ? group.collect_textboxes() : group.take_textboxes();
    boxes.insert(boxes.end(), std::make_move_iterator(taken.begin()),
                 std::make_move_iterator(taken.end()));
  }
  if (keep_groups) groups = std::move(made);
  std::vector<std::size_t> order(boxes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&boxes](std::size_t a, std::size_t b) {
    return boxes[a].box_index() < boxes[b].box_index();
  });
  return order;
}

}  // namespace

void LTLayoutContainer::analyze(const LAParams& laparams, bool keep_groups) {
  std::vector<LTItem> incoming = std::exchange(items, {});
  LayoutArena arena;
  std::vector<LTItem> others;
  const auto char_count = static_cast<std::size_t>(std::count_if(
      incoming.begin(), incoming.end(),
      [](const LTItem& item) { return std::holds_alternative<LTChar>(item); }));
  arena.chars.reserve(char_count);
  others.reserve(incoming.size() - char_count);
  for (LTItem& item : incoming) {
    if (auto* ch = std::get_if<LTChar>(&item)) {
      arena.push_char(std::move(*ch));
    } else {
      others.push_back(std::move(item));
    }
  }
  incoming = {};  // release the old list now: the page's biggest block while analysis runs
  if (arena.chars.empty()) {
    items = std::move(others);
    return;
  }

  const std::vector<LineId> lines = group_objects_arena(laparams, arena);
  std::vector<LineId> empty;
  std::vector<LineId> filled;
  for (LineId id : lines) (arena.line_is_empty(id) ? empty : filled).push_back(id);
  const std::vector<BoxId> box_ids = group_textlines_arena(laparams, arena, filled);
  std::vector<TextBoxType> boxes = arena.take_boxes(box_ids);
  std::vector<TextLineType> empty_lines = arena.take_lines(empty);

  const std::vector<std::size_t> order = arrange_boxes(boxes, laparams, groups, keep_groups);

  items.reserve(boxes.size() + others.size() + empty_lines.size());
  for (std::size_t i : order) {
    items.emplace_back(std::in_place_type<TextBoxType>, std::move(boxes[i]));
  }
  for (LTItem& item : others) items.push_back(std::move(item));
  for (TextLineType& line : empty_lines) {
    items.emplace_back(std::in_place_type<TextLineType>, std::move(line));
  }
}

}  // namespace veltrin
