#include "core/layout/analysis/line_grouping.hpp"

#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/utils/fatal.hpp"
#include "core/utils/minmax.hpp"

namespace veltrin {
namespace {

AnnoId push_anno(std::vector<LTAnno>& annos, std::string_view text) {
  annos.emplace_back(text);
  return AnnoId{annos.size() - 1};
}

void append_char(LayoutArena& arena, ArenaTextLineCommon& line, const LayoutChar& ch, CharId id,
                 bool needs_space) {
  if (needs_space) arena.append_element(line, push_anno(arena.annos, " "));
  line.component.include(ch.component);
  arena.append_element(line, id);
}

// A fresh line of the given kind holding characters `first` ... `last` of the pair, stored at
// the end of the arena's lines.
template <typename Line>
LineId store_new_line(LayoutArena& arena, const LAParams& params, std::size_t first,
                      std::size_t last) {
  Line line;
  line.word_margin = params.word_margin;
  for (std::size_t i = first; i <= last; ++i) {
    const CharId id{i};
    if constexpr (std::is_same_v<Line, ArenaTextLineVertical>) {
      add_char_to_vertical_line_arena(arena, line, arena.char_at(id), id, params.word_margin);
    } else {
      add_char_to_horizontal_line_arena(arena, line, arena.char_at(id), id, params.word_margin);
    }
  }
  return arena.push_line(std::move(line));
}

}  // namespace

bool chars_halign(const LayoutChar& a, const LayoutChar& b, const LAParams& params) {
  const LTComponent& ca = a.component;
  const LTComponent& cb = b.component;
  return ca.is_voverlap(cb) &&
         params.line_overlap * min_ignoring_nan(ca.height(), cb.height()) < ca.voverlap(cb) &&
         ca.hdistance(cb) < params.char_margin * max_ignoring_nan(ca.width(), cb.width());
}

bool chars_valign(const LayoutChar& a, const LayoutChar& b, const LAParams& params) {
  const LTComponent& ca = a.component;
  const LTComponent& cb = b.component;
  return params.detect_vertical && ca.is_hoverlap(cb) &&
         params.line_overlap * min_ignoring_nan(ca.width(), cb.width()) < ca.hoverlap(cb) &&
         ca.vdistance(cb) < params.char_margin * max_ignoring_nan(ca.height(), cb.height());
}

void add_char_to_horizontal_line_arena(LayoutArena& arena, ArenaTextLineHorizontal& line,
                                       const LayoutChar& ch, CharId id, double word_margin) {
  const LTComponent& c = ch.component;
  const bool needs_space =
      line.x1_tracker != kLayoutMax &&
      line.x1_tracker < c.x0 - word_margin * max_ignoring_nan(c.width(), c.height());
  // The tracker follows the last character, not the line's right edge.
  line.x1_tracker = c.x1;
  append_char(arena, line, ch, id, needs_space);
}

void add_char_to_vertical_line_arena(LayoutArena& arena, ArenaTextLineVertical& line,
                                     const LayoutChar& ch, CharId id, double word_margin) {
  const LTComponent& c = ch.component;
  const bool needs_space =
      line.y0_tracker != -kLayoutMax &&
      c.y1 + word_margin * max_ignoring_nan(c.width(), c.height()) < line.y0_tracker;
  line.y0_tracker = c.y0;
  append_char(arena, line, ch, id, needs_space);
}

void analyze_line(LayoutArena& arena, LineId id) {
  if (id.index >= arena.lines.size()) fatal_error("analyze_line: line id out of range");
  const AnnoId end = push_anno(arena.annos, "\n");
  arena.append_element(arena.lines[id.index].common(), end);
}

std::vector<LineId> group_objects_arena(const LAParams& params, LayoutArena& arena) {
  std::vector<LineId> result;
  const std::size_t n = arena.chars.size();
  if (n == 0) return result;
  // At most one line per character, and each line has its line end.
  arena.lines.reserve(arena.lines.size() + n);
  arena.annos.reserve(arena.annos.size() + n);
  // Each character, a line end per line at most, and some word spaces.
  arena.elements.reserve(arena.elements.size() + 2 * n + n / 4);
  result.reserve(n);

  auto close = [&](LineId id) {
    analyze_line(arena, id);
    result.push_back(id);
  };
  std::optional<LineId> open;
  for (std::size_t i = 1; i < n; ++i) {
    const LayoutChar& a = arena.chars[i - 1];
    const LayoutChar& b = arena.chars[i];
    const bool halign = chars_halign(a, b, params);
    const bool valign = chars_valign(a, b, params);
    if (open) {
      // A character that breaks the open line is not placed now: it is the first of the next
      // pair, where it starts a line or becomes one of its own.
      ArenaTextLine& line = arena.line_at(*open);
      const CharId id{i};
      if (auto* v = std::get_if<ArenaTextLineVertical>(&line); v && valign) {
        add_char_to_vertical_line_arena(arena, *v, b, id, params.word_margin);
      } else if (auto* h = std::get_if<ArenaTextLineHorizontal>(&line); h && halign) {
        add_char_to_horizontal_line_arena(arena, *h, b, id, params.word_margin);
      } else {
        close(*open);
        open.reset();
      }
    } else if (valign && !halign) {
      open = store_new_line<ArenaTextLineVertical>(arena, params, i - 1, i);
    } else if (halign && !valign) {
      open = store_new_line<ArenaTextLineHorizontal>(arena, params, i - 1, i);
    } else {
      // Both or neither: the first character stands alone, the second is looked at again.
      close(store_new_line<ArenaTextLineHorizontal>(arena, params, i - 1, i - 1));
    }
  }
  if (open) {
    close(*open);
  } else {
    close(store_new_line<ArenaTextLineHorizontal>(arena, params, n - 1, n - 1));
  }
  return result;
}

}  // namespace veltrin
