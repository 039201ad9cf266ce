// Text lines, text boxes and text groups: what layout analysis builds from characters.
//
// Both line orientations share one implementation (`TextLineCommon`), as do both box
// orientations (`TextBoxCommon`); they differ only in the tracker field and the line type.
// The text of a line or box is handed out in display order (see bidi.hpp); nothing is cached.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/layout/component.hpp"
#include "core/layout/items.hpp"
#include "core/utils/owned.hpp"

namespace veltrin {

struct LAParams;

// An element of a text line: a character or a virtual element (word space, line end).
struct TextLineElement : std::variant<LTChar, LTAnno> {
  using variant::variant;
  bool operator==(const TextLineElement&) const = default;
};

std::string_view element_text(const TextLineElement& element);
// The elements' texts concatenated in order, in logical order.
std::string collect_text_from_elements(std::span<const TextLineElement> elements);
// The same text through the output transform: each line in display order, presentation
// forms folded.
std::string collect_reordered_text(std::span<const TextLineElement> elements);

struct TextLineCommon : BBoxOps<TextLineCommon> {
  LTComponent component = LTComponent::empty_box();
  double word_margin = 0.0;
  std::vector<TextLineElement> elements;

  // The box does not follow the elements: whoever builds the line maintains it.
  void add_element(TextLineElement element) { elements.push_back(std::move(element)); }
  // Built in place: also spares g++ 12 a false maybe-uninitialized warning on moving the
  // temporary variant.
  void add_element(LTChar ch) { elements.emplace_back(std::in_place_type<LTChar>, std::move(ch)); }
  void add_element(LTAnno anno) {
    elements.emplace_back(std::in_place_type<LTAnno>, std::move(anno));
  }
  void set_bbox(double x0, double y0, double x1, double y1) { component.set_bbox(x0, y0, x1, y1); }
  std::string get_text() const { return collect_reordered_text(elements); }

  bool operator==(const TextLineCommon&) const = default;

 protected:
  explicit TextLineCommon(double margin) : word_margin(margin) {}
};

struct LTTextLineHorizontal : TextLineCommon {
  // Right edge of the last character added by grouping; MAX while there is none.
  double x1_tracker = kLayoutMax;
  explicit LTTextLineHorizontal(double word_margin) : TextLineCommon(word_margin) {}
  bool operator==(const LTTextLineHorizontal&) const = default;
};

struct LTTextLineVertical : TextLineCommon {
  // Bottom edge of the last character added by grouping; -MAX while there is none.
  double y0_tracker = -kLayoutMax;
  explicit LTTextLineVertical(double word_margin) : TextLineCommon(word_margin) {}
  bool operator==(const LTTextLineVertical&) const = default;
};

// What both line types offer.
template <typename T>
concept LTTextLine = std::derived_from<T, TextLineCommon> && requires(const T& line) {
  { line.get_text() } -> std::same_as<std::string>;
};

struct TextLineType : std::variant<LTTextLineHorizontal, LTTextLineVertical>,
                      BBoxOps<TextLineType> {
  using variant::variant;
  const TextLineCommon& common() const;
  TextLineCommon& common();
  std::string get_text() const { return common().get_text(); }
  bool operator==(const TextLineType&) const = default;
};

inline const LTComponent& component_of(const TextLineType& line) {
  return line.common().component;
}

template <typename Line>
struct TextBoxCommon : BBoxOps<TextBoxCommon<Line>> {
  LTComponent component = LTComponent::empty_box();
  std::vector<Line> lines;
  std::int32_t index = -1;  // the reading-order number, once the boxes are numbered

  // Widens the box to cover the line (NaN-ignoring), then appends the line.
  void add(Line line) {
    component.include(line.component);
    lines.push_back(std::move(line));
  }
  // The lines' texts concatenated; each line is reordered on its own.
  std::string get_text() const;

  bool operator==(const TextBoxCommon&) const = default;
};

extern template struct TextBoxCommon<LTTextLineHorizontal>;
extern template struct TextBoxCommon<LTTextLineVertical>;

// The reading order of a box's lines by their key (y1, or x1 for a vertical box): largest first.
// A NaN key compares with nothing, which is no strict weak ordering; such lines go after all
// others, keeping their order under a stable sort.
inline bool line_key_before(double ka, double kb) {
  if (ka != ka) return false;
  if (kb != kb) return true;
  return ka > kb;
}

struct LTTextBoxHorizontal : TextBoxCommon<LTTextLineHorizontal> {
  // Reading order of the lines: top line (largest y1) first; ties keep their order.
  void analyze();
  bool operator==(const LTTextBoxHorizontal&) const = default;
};

struct LTTextBoxVertical : TextBoxCommon<LTTextLineVertical> {
  // Reading order of the lines: rightmost line (largest x1) first; ties keep their order.
  void analyze();
  bool operator==(const LTTextBoxVertical&) const = default;
};

// What both box types offer.
template <typename T>
concept LTTextBox = requires(T& box, const T& cbox) {
  { cbox.get_text() } -> std::same_as<std::string>;
  { cbox.index } -> std::convertible_to<std::int32_t>;
  box.add(cbox.lines.front());
};

struct TextBoxType : std::variant<LTTextBoxHorizontal, LTTextBoxVertical>, BBoxOps<TextBoxType> {
  using variant::variant;
  const LTComponent& component() const;
  // The held box's `index` (std::variant's own index() tells the orientation).
  std::int32_t box_index() const;
  void set_box_index(std::int32_t value);
  std::string get_text() const;
  bool is_vertical() const { return std::holds_alternative<LTTextBoxVertical>(*this); }
  // The held box's own line order.
  void analyze();
  bool operator==(const TextBoxType&) const = default;
};

inline const LTComponent& component_of(const TextBoxType& box) { return box.component(); }

struct LTTextGroup;

// An element of a text group: a text box or a nested group.
struct TextGroupElement : std::variant<TextBoxType, Owned<LTTextGroup>>,
                          BBoxOps<TextGroupElement> {
  using variant::variant;
  // A box's orientation, or the group's own flag.
  bool is_vertical() const;
  bool operator==(const TextGroupElement&) const = default;
};

const LTComponent& component_of(const TextGroupElement& element);

// A group of text boxes and nested groups. Grouping can chain groups as deep as a page has boxes,
// so copying, destroying and comparing walk the tree with their own stack, never by recursion.
struct LTTextGroup : BBoxOps<LTTextGroup> {
  LTComponent component = LTComponent::empty_box();
  std::vector<TextGroupElement> elements;
  bool vertical = false;

  // The box is the union of the elements' boxes, in list order, from the empty box.
  LTTextGroup(std::vector<TextGroupElement> elements, bool vertical);
  LTTextGroup(const LTTextGroup& other);
  LTTextGroup(LTTextGroup&& other) noexcept = default;
  LTTextGroup& operator=(const LTTextGroup& other);
  LTTextGroup& operator=(LTTextGroup&& other) noexcept;
  ~LTTextGroup();

  bool is_vertical() const { return vertical; }

  // Puts the lines of every box in the tree and the children of every group in reading order:
  // a vertical group top to bottom then right to left, any other left to right then top to
  // bottom, boxes_flow weighting one against the other.
  void analyze(const LAParams& laparams);
  // Copies of the tree's text boxes, depth first in child order, with their lines and index.
  std::vector<TextBoxType> collect_textboxes() const;
  // The same boxes moved out of the tree, which is left holding emptied boxes.
  std::vector<TextBoxType> take_textboxes();

  bool operator==(const LTTextGroup& other) const;
};

// Wrappers that only choose the order grouping applies: left-right then top-bottom for
// horizontal groups, top-bottom then right-left for vertical ones.
struct LTTextGroupLRTB {
  LTTextGroup group;
  bool operator==(const LTTextGroupLRTB&) const = default;
};
struct LTTextGroupTBRL {
  LTTextGroup group;
  bool operator==(const LTTextGroupTBRL&) const = default;
};

}  // namespace veltrin
