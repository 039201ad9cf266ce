// The order in which the XML writer puts out a text line's elements one by one, so that a line
// holding right-to-left text reads in display order like the line's text does.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/layout/text_types.hpp"

namespace veltrin {

// Fills `order` with every index of `elements` once. The line ends ("\n" annotations at the
// end) come last in their own order; the elements before them follow the line's text in
// display order when each holds one character, are reversed when the whole text is, and
// otherwise stay as they are.
void textline_display_order(std::span<const TextLineElement> elements,
                            std::vector<std::size_t>& order);

}  // namespace veltrin
