#include "core/converter/line_order.hpp"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/layout/bidi.hpp"
#include "core/utils/text.hpp"

namespace veltrin {
namespace {

// The byte length of the character at the start of the text (at least 1).
std::size_t char_length(std::string_view text) {
  std::size_t i = 0;
  (void)decode_utf8_at(text, i);
  return i;
}

bool is_one_char(std::string_view text) {
  return !text.empty() && char_length(text) == text.size();
}

// The text with its characters in reverse order.
std::string reversed_chars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t end = text.size();
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); i += char_length(text.substr(i))) starts.push_back(i);
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    out.append(text.substr(*it, end - *it));
    end = *it;
  }
  return out;
}

// Each character of the visual text takes the first unplaced element holding that character.
// True when every one of the first `count` elements was placed before a character found none.
bool place_by_characters(std::span<const TextLineElement> elements, std::size_t count,
                         std::string_view visual, std::vector<std::size_t>& order) {
  struct Queue {
    std::vector<std::size_t> elements;
    std::size_t front = 0;
  };
  std::unordered_map<std::string_view, Queue> queues;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view text = element_text(elements[i]);
    if (!is_one_char(text)) return false;
    queues[text].elements.push_back(i);
  }
  const std::size_t start = order.size();
  for (std::size_t i = 0; i < visual.size() && order.size() - start < count;) {
    const std::size_t length = char_length(visual.substr(i));
    const auto found = queues.find(visual.substr(i, length));
    if (found == queues.end() || found->second.front == found->second.elements.size()) break;
    order.push_back(found->second.elements[found->second.front++]);
    i += length;
  }
  if (order.size() - start == count) return true;
  order.resize(start);
  return false;
}

}  // namespace

void textline_display_order(std::span<const TextLineElement> elements,
                            std::vector<std::size_t>& order) {
  order.clear();
  order.reserve(elements.size());
  std::size_t core = elements.size();
  while (core > 0) {
    const auto* anno = std::get_if<LTAnno>(&elements[core - 1]);
    if (anno == nullptr || anno->text != "\n") break;
    --core;
  }
  const auto in_order = [&] {
    for (std::size_t i = 0; i < core; ++i) order.push_back(i);
  };
  const std::string logical = collect_text_from_elements(elements.first(core));
  if (!may_reorder(logical)) {  // the usual line: nothing to reorder, no copy to compare
    in_order();
    for (std::size_t i = core; i < elements.size(); ++i) order.push_back(i);
    return;
  }
  const std::string visual = reorder_text_per_line(logical);
  if (visual == logical) {
    in_order();
  } else if (!place_by_characters(elements, core, visual, order)) {
    if (!logical.empty() && visual == reversed_chars(logical)) {
      for (std::size_t i = core; i > 0; --i) order.push_back(i - 1);
    } else {
      in_order();
    }
  }
  for (std::size_t i = core; i < elements.size(); ++i) order.push_back(i);
}

}  // namespace veltrin
