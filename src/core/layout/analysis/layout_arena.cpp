/*
 * Keeps a page analysis's records in append-only vectors whose ids are plain indices, checked
 * against the list size on every lookup. Lines and boxes are turned back into layout items by
 * walking each line's run of the shared element list, with one callback deciding how a character
 * id becomes a full character. The materialize path copies from the arena's own deque, and the
 * take path hands each id to a CharSource once, guarded by the taken_ flags. Lines must be filled
 * one at a time, since append_element demands that a line's elements end the element list.
 */
#include "core/layout/analysis/layout_arena.hpp"

#include <limits>
#include <string>
#include <utility>

#include "core/utils/fatal.hpp"
#include "core/utils/unicode_props.hpp"

namespace veltrin {
namespace {

// An index at or past the list size stops the process, so a default id (index 0) on an empty list
// is rejected too.
template <typename T, typename Tag>
const T& checked_at(const std::vector<T>& list, ArenaId<Tag> id, const char* what) {
  if (id.index >= list.size()) fatal_error(what);
  return list[id.index];
}

// The returned index is that of the value just pushed; it stays valid because records are never
// removed.
template <typename Tag, typename T>
ArenaId<Tag> append(std::vector<T>& list, T value) {
  list.push_back(std::move(value));
  return ArenaId<Tag>{list.size() - 1};
}

// A line of the record's elements; `char_of` hands out each character (a copy or the arena's
// own, moved out).
template <typename Line, typename CharOf>
Line build_line(const LayoutArena& arena, const ArenaTextLineCommon& record, CharOf& char_of) {
  Line line(record.word_margin);
  line.component = record.component;
  // elem_count covers annotations as well as characters, so this reserves exactly the line's
  // element count.
  line.elements.reserve(record.elem_count);
  for (const ArenaElem& elem : arena.elements_span(record)) {
    // Characters go through `char_of` (a copied reference or a moved-out value); annotations are
    // always copied from the arena.
    if (const auto* ch = std::get_if<CharId>(&elem)) {
      line.add_element(char_of(*ch));
    } else {
      line.add_element(arena.anno_at(std::get<AnnoId>(elem)));
    }
  }
  return line;
}

template <typename CharOf>
TextLineType build_text_line(const LayoutArena& arena, LineId id, CharOf& char_of) {
  const ArenaTextLine& record = arena.line_at(id);
  if (const auto* h = std::get_if<ArenaTextLineHorizontal>(&record)) {
    LTTextLineHorizontal line = build_line<LTTextLineHorizontal>(arena, *h, char_of);
    // The item gets the record's tracker, so it carries the same last-character edge as the arena
    // line.
    line.x1_tracker = h->x1_tracker;
    return line;
  }
  const auto& v = std::get<ArenaTextLineVertical>(record);
  LTTextLineVertical line = build_line<LTTextLineVertical>(arena, v, char_of);
  line.y0_tracker = v.y0_tracker;
  return line;
}

template <typename Box, typename Line, typename CharOf>
Box build_box(const LayoutArena& arena, const ArenaTextBox& record, CharOf& char_of) {
  Box box;
  box.lines.reserve(record.lines.size());
  for (LineId id : record.lines) {
    TextLineType line = build_text_line(arena, id, char_of);
    // Only lines of the box's own orientation are added; any other line is built and then
    // discarded.
    if (auto* same = std::get_if<Line>(&line)) box.add(std::move(*same));
  }
  return box;
}

template <typename CharOf>
TextBoxType build_text_box(const LayoutArena& arena, BoxId id, CharOf& char_of) {
  const ArenaTextBox& record = arena.box_at(id);
  if (record.vertical) {
    return build_box<LTTextBoxVertical, LTTextLineVertical>(arena, record, char_of);
  }
  return build_box<LTTextBoxHorizontal, LTTextLineHorizontal>(arena, record, char_of);
}

}  // namespace

const ArenaTextLineCommon& ArenaTextLine::common() const {
  // Either alternative binds to its ArenaTextLineCommon base, so callers need not know the
  // orientation.
  return std::visit([](const auto& line) -> const ArenaTextLineCommon& { return line; }, *this);
}

ArenaTextLineCommon& ArenaTextLine::common() {
  return std::visit([](auto& line) -> ArenaTextLineCommon& { return line; }, *this);
}

CharId LayoutArena::push_char(LTChar ch) {
  // Stops at the uint32 maximum so that the cast below never truncates the source index.
  if (owned_.items.size() >= std::numeric_limits<std::uint32_t>::max()) fatal_error("layout arena: too many characters");
  const auto source = static_cast<std::uint32_t>(owned_.items.size());
  // A deque keeps earlier elements in place as it grows, so the lean record's text view keeps
  // pointing into `kept`.
  const LTChar& kept = owned_.items.emplace_back(std::move(ch));
  return push_char(LayoutChar{kept.component, kept.text, source});
}

CharId LayoutArena::push_char(const LayoutChar& ch) { return append<CharIdTag>(chars, ch); }

void LayoutArena::append_element(ArenaTextLineCommon& line, ArenaElem element) {
  // The first element fixes the line's start. Later ones must land right after its run: with
  // first_elem 10 and elem_count 3, the list must still hold 13 elements, or another line has
  // taken elements since.
  if (line.elem_count == 0) {
    line.first_elem = elements.size();
  } else if (line.first_elem + line.elem_count != elements.size()) {
    fatal_error("layout arena: elements appended to a line that is not the last one filled");
  }
  elements.push_back(element);
  ++line.elem_count;
}

std::span<const ArenaElem> LayoutArena::elements_span(const ArenaTextLineCommon& line) const {
  // An empty line yields an empty span without checking first_elem, which may still be its default
  // 0.
  if (line.elem_count == 0) return {};
  if (line.first_elem + line.elem_count > elements.size()) {
    fatal_error("layout arena: line elements out of range");
  }
  return std::span<const ArenaElem>(elements).subspan(line.first_elem, line.elem_count);
}

std::span<const ArenaElem> LayoutArena::elements_of(LineId id) const {
  return elements_span(line_at(id).common());
}
AnnoId LayoutArena::push_anno(LTAnno anno) { return append<AnnoIdTag>(annos, std::move(anno)); }
LineId LayoutArena::push_line(ArenaTextLine line) {
  return append<LineIdTag>(lines, std::move(line));
}
BoxId LayoutArena::push_box(ArenaTextBox box) { return append<BoxIdTag>(boxes, std::move(box)); }

const LayoutChar& LayoutArena::char_at(CharId id) const {
  return checked_at(chars, id, "layout arena: character id out of range");
}
const LTAnno& LayoutArena::anno_at(AnnoId id) const {
  return checked_at(annos, id, "layout arena: annotation id out of range");
}
const ArenaTextLine& LayoutArena::line_at(LineId id) const {
  return checked_at(lines, id, "layout arena: line id out of range");
}
ArenaTextLine& LayoutArena::line_at(LineId id) {
  // Reuses the const lookup and its range check; casting away const is sound because *this is
  // non-const here.
  return const_cast<ArenaTextLine&>(std::as_const(*this).line_at(id));
}
const ArenaTextBox& LayoutArena::box_at(BoxId id) const {
  return checked_at(boxes, id, "layout arena: box id out of range");
}

void LayoutArena::line_text(LineId id, std::string& out) const {
  out.clear();
  append_line_text(id, out);
}

void LayoutArena::append_line_text(LineId id, std::string& out) const {
  for (const ArenaElem& elem : elements_of(id)) {
    if (const auto* ch = std::get_if<CharId>(&elem)) {
      out += char_at(*ch).text;
    } else {
      out += anno_at(std::get<AnnoId>(elem)).text;
    }
  }
}

bool LayoutArena::line_is_empty(LineId id) const {
  const LTComponent& box = line_bbox(id);
  // The extent test comes first so no text is built for a degenerate box; a NaN width or height
  // fails both comparisons and passes on.
  if (box.width() <= 0 || box.height() <= 0) return true;
  // scratch_ is a reused buffer, so the text is not reallocated on every call; the overload
  // repeats the cheap box test.
  line_text(id, scratch_);
  return line_is_empty(id, scratch_);
}

bool LayoutArena::line_is_empty(LineId id, std::string_view text) const {
  const LTComponent& box = line_bbox(id);
  if (box.width() <= 0 || box.height() <= 0) return true;
  // The texts are judged together, as one string: a character split over two elements counts
  // as the whole character.
  return !text.empty() && is_all_white_space(text);
}

TextLineType LayoutArena::materialize_line(LineId id) const {
  // Returns a reference into owned_.items, so each element receives a copy of the arena's
  // character.
  auto copy = [this](CharId ch) -> const LTChar& { return owned_copy(ch); };
  return build_text_line(*this, id, copy);
}

std::vector<TextLineType> LayoutArena::materialize_lines(std::span<const LineId> ids) const {
  std::vector<TextLineType> out;
  out.reserve(ids.size());
  for (LineId id : ids) out.push_back(materialize_line(id));
  return out;
}

TextBoxType LayoutArena::materialize_box(BoxId id) const {
  auto copy = [this](CharId ch) -> const LTChar& { return owned_copy(ch); };
  return build_text_box(*this, id, copy);
}

std::vector<TextBoxType> LayoutArena::materialize_boxes(std::span<const BoxId> ids) const {
  std::vector<TextBoxType> out;
  out.reserve(ids.size());
  for (BoxId id : ids) out.push_back(materialize_box(id));
  return out;
}

const LTChar& LayoutArena::owned_copy(CharId id) const {
  // The lean record's source index selects the kept item; an index past the deque stops the
  // process.
  const std::uint32_t source = char_at(id).source;
  if (source >= owned_.items.size()) fatal_error("layout arena: character not pushed as an item");
  return owned_.items[source];
}

LTChar LayoutArena::OwnedChars::make(std::uint32_t source) {
  if (source >= items.size()) fatal_error("layout arena: character not pushed as an item");
  // Leaves a moved-from character in the deque; repeat takes are caught only by take_char's flags.
  return std::move(items[source]);
}

CharSource& LayoutArena::own_chars() { return owned_; }

LTChar LayoutArena::take_char(CharId id, CharSource& source) {
  const std::uint32_t from = char_at(id).source;  // checks the id
  // The flags are sized lazily to the current character count and reset to all false whenever that
  // count differs from their size.
  if (taken_.size() != chars.size()) taken_.assign(chars.size(), false);
  if (taken_[id.index]) fatal_error("layout arena: character taken twice");
  // The flag is set before the character is made, so a later take of the same id stops the process
  // even if make fails.
  taken_[id.index] = true;
  return source.make(from);
}

TextLineType LayoutArena::take_line(LineId id, CharSource& source) {
  // Returns each character by value, moved out of `source` rather than copied.
  auto take = [this, &source](CharId ch) { return take_char(ch, source); };
  return build_text_line(*this, id, take);
}

TextBoxType LayoutArena::take_box(BoxId id, CharSource& source) {
  auto take = [this, &source](CharId ch) { return take_char(ch, source); };
  return build_text_box(*this, id, take);
}

}  // namespace veltrin
