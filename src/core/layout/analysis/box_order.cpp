#include "core/layout/analysis/box_order.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/utils/saturate.hpp"

namespace veltrin {
namespace {

std::int64_t thousandths(double v) { return saturating_cast<std::int64_t>(v); }

}  // namespace

BoxOrderKey box_order_key(const TextBoxType& box) {
  const LTComponent& c = box.component();
  if (box.is_vertical()) return {0, thousandths(c.x1 * -1000.0), thousandths(c.y0 * -1000.0)};
  return {1, thousandths(c.y0 * -1000.0), thousandths(c.x0 * 1000.0)};
}

void sort_boxes_without_grouping(std::vector<TextBoxType>& boxes) {
  std::vector<std::pair<BoxOrderKey, std::size_t>> order;
  order.reserve(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) order.emplace_back(box_order_key(boxes[i]), i);
  // The position as last key makes the order that of a stable sort.
  std::sort(order.begin(), order.end());
  std::vector<TextBoxType> sorted;
  sorted.reserve(boxes.size());
  for (const auto& entry : order) sorted.push_back(std::move(boxes[entry.second]));
  boxes = std::move(sorted);
}

}  // namespace veltrin
