// The scratch store of one page analysis. The container's characters are moved in once; lines
// and boxes are built as records that refer to characters, annotations and lines by id, and only
// the final boxes and empty lines are turned back into layout items (copying each character
// once). Records are only ever appended, so an id stays valid for the arena's life.
#pragma once

#include <cstddef>
#include <span>
#include <variant>
#include <vector>

#include "core/layout/types.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

// A position in one of the arena's lists; the tag keeps the four kinds apart.
template <typename Tag>
struct ArenaId {
  std::size_t index = 0;
  bool operator==(const ArenaId&) const = default;
};

using CharId = ArenaId<struct CharIdTag>;
using AnnoId = ArenaId<struct AnnoIdTag>;
using LineId = ArenaId<struct LineIdTag>;
using BoxId = ArenaId<struct BoxIdTag>;

// One element of a line: a character or a virtual element (word space, line end).
struct ArenaElem : std::variant<CharId, AnnoId> {
  using variant::variant;
  bool operator==(const ArenaElem&) const = default;
};

struct ArenaTextLineCommon {
  std::vector<ArenaElem> elements;  // reading order
  LTComponent component = LTComponent::empty_box();
  double word_margin = 0.0;
  bool operator==(const ArenaTextLineCommon&) const = default;
};

struct ArenaTextLineHorizontal : ArenaTextLineCommon {
  // Right edge of the last character added; MAX while the line holds none.
  double x1_tracker = kLayoutMax;
  bool operator==(const ArenaTextLineHorizontal&) const = default;
};

struct ArenaTextLineVertical : ArenaTextLineCommon {
  // Bottom edge of the last character added; -MAX while the line holds none.
  double y0_tracker = -kLayoutMax;
  bool operator==(const ArenaTextLineVertical&) const = default;
};

struct ArenaTextLine : std::variant<ArenaTextLineHorizontal, ArenaTextLineVertical> {
  using variant::variant;
  const ArenaTextLineCommon& common() const;
  ArenaTextLineCommon& common();
  bool is_vertical() const { return std::holds_alternative<ArenaTextLineVertical>(*this); }
  bool operator==(const ArenaTextLine&) const = default;
};

// A text box: its lines in member order, all of the box's orientation.
struct ArenaTextBox {
  bool vertical = false;
  std::vector<LineId> lines;
  bool operator==(const ArenaTextBox&) const = default;
};

struct LayoutArena {
  std::vector<LTChar> chars;
  std::vector<LTAnno> annos;
  std::vector<ArenaTextLine> lines;
  std::vector<ArenaTextBox> boxes;

  CharId push_char(LTChar ch);
  AnnoId push_anno(LTAnno anno);
  LineId push_line(ArenaTextLine line);
  BoxId push_box(ArenaTextBox box);

  // An id that this arena did not issue stops the process.
  const LTChar& char_at(CharId id) const;
  const LTAnno& anno_at(AnnoId id) const;
  const ArenaTextLine& line_at(LineId id) const;
  ArenaTextLine& line_at(LineId id);
  const ArenaTextBox& box_at(BoxId id) const;

  const LTComponent& line_bbox(LineId id) const { return line_at(id).common().component; }
  double line_width(LineId id) const { return line_bbox(id).width(); }
  double line_height(LineId id) const { return line_bbox(id).height(); }
  bool line_is_vertical(LineId id) const { return line_at(id).is_vertical(); }
  // Empty: no extent (a width or height <= 0; NaN is not), or text that is all white space
  // (and not empty).
  bool line_is_empty(LineId id) const;

  // Layout items holding copies of the characters and annotations; the arena is not changed.
  TextLineType materialize_line(LineId id) const;
  std::vector<TextLineType> materialize_lines(std::span<const LineId> ids) const;
  // The box covers exactly its lines; a line of the other orientation would be dropped.
  TextBoxType materialize_box(BoxId id) const;
  std::vector<TextBoxType> materialize_boxes(std::span<const BoxId> ids) const;

  // The same items with the characters moved out of the arena instead of copied: for the final
  // layout, where every character ends up in exactly one line. Taking a character twice stops
  // the process (it would silently be empty the second time).
  std::vector<TextLineType> take_lines(std::span<const LineId> ids);
  std::vector<TextBoxType> take_boxes(std::span<const BoxId> ids);

 private:
  LTChar take_char(CharId id);
  std::vector<bool> taken_;
};

}  // namespace veltrin
