// The scratch store of one page analysis. Characters enter as lean records (their box, a view
// of their text and where the full character is to be had); lines and boxes are built as records
// that refer to characters, annotations and lines by id, and only the final boxes and empty lines
// are turned into layout items, each character made or moved once, by whoever asks for items.
// Records are only ever appended, so an id stays valid for the arena's life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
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
  // The line's elements in reading order: elem_count of them in the arena's element list from
  // first_elem on (LayoutArena::elements_of).
  std::size_t first_elem = 0;
  std::size_t elem_count = 0;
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

// A character as analysis sees it: its box and its text. `source` says where the full character
// is to be had when its line becomes a layout item (see CharSource).
struct LayoutChar {
  LTComponent component;
  std::string_view text;  // outlives the arena (it views the character's own storage)
  std::uint32_t source = 0;
  bool operator==(const LayoutChar&) const = default;
};

// Makes the full character of a LayoutChar's `source`, once per character.
class CharSource {
 public:
  virtual LTChar make(std::uint32_t source) = 0;

 protected:
  CharSource() = default;
  CharSource(const CharSource&) = default;
  CharSource& operator=(const CharSource&) = default;
  ~CharSource() = default;
};

struct LayoutArena {
  std::vector<LayoutChar> chars;
  std::vector<LTAnno> annos;
  std::vector<ArenaTextLine> lines;
  std::vector<ArenaTextBox> boxes;
  // The elements of all lines, each line's in one run: lines are filled one at a time, so a
  // page's lines share one list instead of holding one each.
  std::vector<ArenaElem> elements;

  LayoutArena() = default;
  // Characters pushed as items are viewed where the arena keeps them: it is not copied.
  LayoutArena(const LayoutArena&) = delete;
  LayoutArena& operator=(const LayoutArena&) = delete;
  LayoutArena(LayoutArena&&) = default;
  LayoutArena& operator=(LayoutArena&&) = default;

  // Takes the character over; materialisation copies it (materialize_*) or moves it out
  // (take_*).
  CharId push_char(LTChar ch);
  // A lean character whose full form some CharSource makes.
  CharId push_char(const LayoutChar& ch);
  AnnoId push_anno(LTAnno anno);
  LineId push_line(ArenaTextLine line);
  // Appends an element to a line. The line's elements so far must end the element list (the
  // line being filled is the last one to take elements); anything else stops the process.
  void append_element(ArenaTextLineCommon& line, ArenaElem element);
  std::span<const ArenaElem> elements_of(LineId id) const;
  std::span<const ArenaElem> elements_span(const ArenaTextLineCommon& line) const;
  BoxId push_box(ArenaTextBox box);

  // An id that this arena did not issue stops the process.
  const LayoutChar& char_at(CharId id) const;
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
  // The same for a line whose text (line_text) is at hand.
  bool line_is_empty(LineId id, std::string_view text) const;

  // The text of the line's elements in order, into `out` (replacing what it held).
  void line_text(LineId id, std::string& out) const;
  // The same appended to `out`.
  void append_line_text(LineId id, std::string& out) const;

  // Layout items holding copies of the characters and annotations; the arena is not changed.
  // Only for characters pushed as items.
  TextLineType materialize_line(LineId id) const;
  std::vector<TextLineType> materialize_lines(std::span<const LineId> ids) const;
  // The box covers exactly its lines; a line of the other orientation would be dropped.
  TextBoxType materialize_box(BoxId id) const;
  std::vector<TextBoxType> materialize_boxes(std::span<const BoxId> ids) const;

  // The same items with the characters made by `source` (for characters pushed as items,
  // own_chars() moves them out of the arena) instead of copied: for the final layout, where
  // every character ends up in exactly one line. Taking a character twice stops the process (it
  // would silently be empty the second time).
  TextLineType take_line(LineId id, CharSource& source);
  TextBoxType take_box(BoxId id, CharSource& source);
  // The characters pushed as items, as a CharSource that moves them out.
  CharSource& own_chars();

 private:
  class OwnedChars final : public CharSource {
   public:
    LTChar make(std::uint32_t source) override;
    // Addresses stay put as it grows: the lean characters view their texts.
    std::deque<LTChar> items;
  };
  LTChar take_char(CharId id, CharSource& source);
  const LTChar& owned_copy(CharId id) const;
  OwnedChars owned_;
  std::vector<bool> taken_;
  mutable std::string scratch_;
};

}  // namespace veltrin
