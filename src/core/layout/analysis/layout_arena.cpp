#include "core/layout/analysis/layout_arena.hpp"

#include <string>
#include <utility>

#include "core/utils/fatal.hpp"
#include "core/utils/unicode_props.hpp"

namespace veltrin {
namespace {

template <typename T, typename Tag>
const T& checked_at(const std::vector<T>& list, ArenaId<Tag> id, const char* what) {
  if (id.index >= list.size()) fatal_error(what);
  return list[id.index];
}

template <typename Tag, typename T>
ArenaId<Tag> append(std::vector<T>& list, T value) {
  list.push_back(std::move(value));
  return ArenaId<Tag>{list.size() - 1};
}

template <typename Line>
Line materialize_as(const LayoutArena& arena, const ArenaTextLineCommon& record) {
  Line line(record.word_margin);
  line.component = record.component;
  line.elements.reserve(record.elements.size());
  for (const ArenaElem& elem : record.elements) {
    if (const auto* ch = std::get_if<CharId>(&elem)) {
      line.add_element(arena.char_at(*ch));
    } else {
      line.add_element(arena.anno_at(std::get<AnnoId>(elem)));
    }
  }
  return line;
}

template <typename Box, typename Line>
Box materialize_box_as(const LayoutArena& arena, const ArenaTextBox& record) {
  Box box;
  box.lines.reserve(record.lines.size());
  for (LineId id : record.lines) {
    TextLineType line = arena.materialize_line(id);
    if (auto* same = std::get_if<Line>(&line)) box.add(std::move(*same));
  }
  return box;
}

}  // namespace

const ArenaTextLineCommon& ArenaTextLine::common() const {
  return std::visit([](const auto& line) -> const ArenaTextLineCommon& { return line; }, *this);
}

ArenaTextLineCommon& ArenaTextLine::common() {
  return std::visit([](auto& line) -> ArenaTextLineCommon& { return line; }, *this);
}

CharId LayoutArena::push_char(LTChar ch) { return append<CharIdTag>(chars, std::move(ch)); }
AnnoId LayoutArena::push_anno(LTAnno anno) { return append<AnnoIdTag>(annos, std::move(anno)); }
LineId LayoutArena::push_line(ArenaTextLine line) {
  return append<LineIdTag>(lines, std::move(line));
}
BoxId LayoutArena::push_box(ArenaTextBox box) { return append<BoxIdTag>(boxes, std::move(box)); }

const LTChar& LayoutArena::char_at(CharId id) const {
  return checked_at(chars, id, "layout arena: character id out of range");
}
const LTAnno& LayoutArena::anno_at(AnnoId id) const {
  return checked_at(annos, id, "layout arena: annotation id out of range");
}
const ArenaTextLine& LayoutArena::line_at(LineId id) const {
  return checked_at(lines, id, "layout arena: line id out of range");
}
ArenaTextLine& LayoutArena::line_at(LineId id) {
  return const_cast<ArenaTextLine&>(std::as_const(*this).line_at(id));
}
const ArenaTextBox& LayoutArena::box_at(BoxId id) const {
  return checked_at(boxes, id, "layout arena: box id out of range");
}

bool LayoutArena::line_is_empty(LineId id) const {
  const LTComponent& box = line_bbox(id);
  if (box.width() <= 0 || box.height() <= 0) return true;
  // The texts are judged together, as one string: a character split over two elements counts
  // as the whole character.
  std::string text;
  for (const ArenaElem& elem : line_at(id).common().elements) {
    if (const auto* ch = std::get_if<CharId>(&elem)) {
      text += char_at(*ch).text;
    } else {
      text += anno_at(std::get<AnnoId>(elem)).text;
    }
  }
  return !text.empty() && is_all_white_space(text);
}

TextLineType LayoutArena::materialize_line(LineId id) const {
  const ArenaTextLine& record = line_at(id);
  if (const auto* h = std::get_if<ArenaTextLineHorizontal>(&record)) {
    LTTextLineHorizontal line = materialize_as<LTTextLineHorizontal>(*this, *h);
    line.x1_tracker = h->x1_tracker;
    return line;
  }
  const auto& v = std::get<ArenaTextLineVertical>(record);
  LTTextLineVertical line = materialize_as<LTTextLineVertical>(*this, v);
  line.y0_tracker = v.y0_tracker;
  return line;
}

std::vector<TextLineType> LayoutArena::materialize_lines(std::span<const LineId> ids) const {
  std::vector<TextLineType> out;
  out.reserve(ids.size());
  for (LineId id : ids) out.push_back(materialize_line(id));
  return out;
}

TextBoxType LayoutArena::materialize_box(BoxId id) const {
  const ArenaTextBox& record = box_at(id);
  if (record.vertical) {
    return materialize_box_as<LTTextBoxVertical, LTTextLineVertical>(*this, record);
  }
  return materialize_box_as<LTTextBoxHorizontal, LTTextLineHorizontal>(*this, record);
}

std::vector<TextBoxType> LayoutArena::materialize_boxes(std::span<const BoxId> ids) const {
  std::vector<TextBoxType> out;
  out.reserve(ids.size());
  for (BoxId id : ids) out.push_back(materialize_box(id));
  return out;
}

}  // namespace veltrin
