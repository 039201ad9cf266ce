/*
 * Dispatches each line, box and group variant to its held alternative with std::visit, builds line
 * and box text by joining element texts, and puts a box's lines in reading order. A line's text
 * goes through reorder_text_for_output once for the whole line, while a box's text joins its
 * lines' texts, each reordered on its own. analyze sorts lines stably by y1 (horizontal) or x1
 * (vertical), largest first.
 */
#include "core/layout/text_types.hpp"

#include <algorithm>
#include <cmath>

#include "core/layout/bidi.hpp"

namespace veltrin {
namespace {

template <typename Line, typename Key>
void sort_lines_descending(std::vector<Line>& lines, Key key) {
  if (lines.size() < 2) return;  // most boxes hold one line; spare the sort its buffer
  // Stable, so tied keys keep insertion order; line_key_before puts NaN keys last, so keys 5, NaN,
  // 9 come out as 9, 5, NaN.
  std::stable_sort(lines.begin(), lines.end(),
                   [&key](const Line& a, const Line& b) { return line_key_before(key(a), key(b)); });
}

}  // namespace

std::string_view element_text(const TextLineElement& element) {
  return std::visit([](const auto& e) { return e.get_text(); }, element);
}

std::string collect_text_from_elements(std::span<const TextLineElement> elements) {
  std::string out;
  for (const TextLineElement& element : elements) out += element_text(element);
  return out;
}

std::string collect_reordered_text(std::span<const TextLineElement> elements) {
  // The joined text is reordered once, so a span that reordering reverses can cross element
  // boundaries.
  return reorder_text_for_output(collect_text_from_elements(elements));
}

const TextLineCommon& TextLineType::common() const {
  return std::visit([](const auto& line) -> const TextLineCommon& { return line; }, *this);
}

TextLineCommon& TextLineType::common() {
  return std::visit([](auto& line) -> TextLineCommon& { return line; }, *this);
}

template <typename Line>
std::string TextBoxCommon<Line>::get_text() const {
  std::string out;
  for (const Line& line : lines) out += line.get_text();
  return out;
}

// Explicit instantiations answering the header's extern declarations, so get_text is compiled here
// and not in every includer.
template struct TextBoxCommon<LTTextLineHorizontal>;
template struct TextBoxCommon<LTTextLineVertical>;

void LTTextBoxHorizontal::analyze() {
  sort_lines_descending(lines, [](const LTTextLineHorizontal& line) { return line.y1(); });
}

void LTTextBoxVertical::analyze() {
  sort_lines_descending(lines, [](const LTTextLineVertical& line) { return line.x1(); });
}

void TextBoxType::analyze() {
  std::visit([](auto& box) { box.analyze(); }, *this);
}

const LTComponent& TextBoxType::component() const {
  return std::visit([](const auto& box) -> const LTComponent& { return box.component; }, *this);
}

std::int32_t TextBoxType::box_index() const {
  return std::visit([](const auto& box) { return box.index; }, *this);
}

void TextBoxType::set_box_index(std::int32_t value) {
  std::visit([value](auto& box) { box.index = value; }, *this);
}

std::string TextBoxType::get_text() const {
  return std::visit([](const auto& box) { return box.get_text(); }, *this);
}

bool TextGroupElement::is_vertical() const {
  if (const auto* box = std::get_if<TextBoxType>(this)) return box->is_vertical();
  // Anything not a box is the group alternative, and only the group's own flag is read, not its
  // children's.
  return std::get<Owned<LTTextGroup>>(*this)->vertical;
}

const LTComponent& component_of(const TextGroupElement& element) {
  if (const auto* box = std::get_if<TextBoxType>(&element)) return box->component();
  return std::get<Owned<LTTextGroup>>(element)->component;
}

}  // namespace veltrin
