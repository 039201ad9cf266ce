#include "core/converter/markup.hpp"

#include <algorithm>

namespace veltrin {

std::string_view strip_control(std::string_view text, std::string& scratch) {
  const auto first = std::find_if(text.begin(), text.end(), is_stripped_control);
  if (first == text.end()) return text;
  scratch.assign(text.begin(), first);
  std::copy_if(first, text.end(), std::back_inserter(scratch),
               [](char c) { return !is_stripped_control(c); });
  return scratch;
}

}  // namespace veltrin
