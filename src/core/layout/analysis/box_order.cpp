#include "core/layout/analysis/box_order.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/utils/saturate.hpp"

namespace veltrin {
namespace {

std::int64_t thousandths(double v) { return saturating_cast<std::int64_t>(v); }

}  // namespace

BoxOrderKey box_order_key(const LTComponent& c, bool vertical) {
  if (vertical) return {0, thousandths(c.x1 * -1000.0), thousandths(c.y0 * -1000.0)};
  return {1, thousandths(c.y0 * -1000.0), thousandths(c.x0 * 1000.0)};
}

BoxOrderKey box_order_key(const TextBoxType& box) {
  return box_order_key(box.component(), box.is_vertical());
}

std::vector<std::size_t> order_without_grouping(std::span<const TextBoxType> boxes) {
  std::vector<std::pair<BoxOrderKey, std::size_t>> keyed;
  keyed.reserve(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) keyed.emplace_back(box_order_key(boxes[i]), i);
  // The position as last key makes the order that of a stable sort.
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::size_t> order;
  order.reserve(boxes.size());
  for (const auto& entry : keyed) order.push_back(entry.second);
  return order;
}

}  // namespace veltrin
