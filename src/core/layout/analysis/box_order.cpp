/*
 * Makes the integer sort keys of text boxes: the kind puts vertical boxes (0) ahead of horizontal
 * ones (1), and coordinates are scaled by ±1000 and saturated, so a negated coordinate sorts in
 * descending order.
 */
#include "core/layout/analysis/box_order.hpp"

#include "core/utils/saturate.hpp"

namespace veltrin {
namespace {

std::int64_t thousandths(double v) { return saturating_cast<std::int64_t>(v); }

}  // namespace

BoxOrderKey box_order_key(const LTComponent& c, bool vertical) {
  // With x1 = 2.5 the primary key is -2500, so the box further right sorts first.
  if (vertical) return {0, thousandths(c.x1 * -1000.0), thousandths(c.y0 * -1000.0)};
  return {1, thousandths(c.y0 * -1000.0), thousandths(c.x0 * 1000.0)};
}

BoxOrderKey box_order_key(const TextBoxType& box) {
  return box_order_key(box.component(), box.is_vertical());
}

}  // namespace veltrin
