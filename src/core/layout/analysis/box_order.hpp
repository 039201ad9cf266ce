// The reading order of text boxes on a page analysed without hierarchical grouping: vertical
// boxes first, right to left then top to bottom; then horizontal boxes, top to bottom then left
// to right. Coordinates count in thousandths of a unit, truncated, so near-equal positions tie;
// tied boxes keep their order (the sort is stable). The integer keys are totally ordered, NaN
// coordinates included (they count as 0).
#pragma once

#include <compare>
#include <cstdint>

#include "core/layout/types.hpp"

namespace veltrin {

struct BoxOrderKey {
  std::int32_t kind;       // 0 vertical, 1 horizontal
  std::int64_t primary;    // -x1 (vertical) or -y0 (horizontal), in thousandths
  std::int64_t secondary;  // -y0 (vertical) or x0 (horizontal), in thousandths
  auto operator<=>(const BoxOrderKey&) const = default;
};

BoxOrderKey box_order_key(const LTComponent& box, bool vertical);
BoxOrderKey box_order_key(const TextBoxType& box);

}  // namespace veltrin
