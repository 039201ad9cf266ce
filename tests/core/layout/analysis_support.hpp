// Small builders and readers shared by the layout analysis tests: glyphs from boxes, parameters
// with the usual values, hand-made arena lines, and a compact text form of arena lines and
// boxes that tables of cases can spell out.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/analysis/layout_arena.hpp"
#include "core/layout/params.hpp"
#include "core/layout/types.hpp"

namespace veltrin::testing {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double Inf = std::numeric_limits<double>::infinity();
inline constexpr double MAX = std::numeric_limits<double>::max();

inline LTChar glyph(const Rect& box, std::string_view text = "x") {
  return LTCharBuilder(box, text, "F1", 10.0).build();
}

struct ParamValues {
  double line_overlap = 0.5;
  double char_margin = 2.0;
  double line_margin = 0.5;
  double word_margin = 0.1;
  std::optional<double> boxes_flow;
  bool detect_vertical = false;
  bool all_texts = false;
};

inline LAParams make_params(const ParamValues& v = {}) {
  return LAParams::create(v.line_overlap, v.char_margin, v.line_margin, v.word_margin,
                          v.boxes_flow, v.detect_vertical, v.all_texts)
      .value();
}

// The random source of the tests that compare with a reference on random pages.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // Uniform in [0, n).
  std::uint64_t below(std::uint64_t n) { return engine_() % n; }
  bool chance(std::uint64_t percent) { return below(100) < percent; }
  double unit() { return static_cast<double>(engine_() >> 11) / 9007199254740992.0; }
  // Mostly grid values (so edges, centres and sizes tie), sometimes any value, rarely NaN or
  // an infinity.
  double coordinate(double grid, std::uint64_t cells) {
    const std::uint64_t kind = below(100);
    if (kind < 2) return NaN;
    if (kind < 4) return chance(50) ? Inf : -Inf;
    if (kind < 70) return static_cast<double>(below(cells)) * grid;
    return unit() * grid * static_cast<double>(cells);
  }

 private:
  std::mt19937_64 engine_;
};

// A line record with only a box and an orientation: what line-to-box grouping reads.
inline LineId add_bare_line(LayoutArena& arena, const Rect& box, bool vertical = false) {
  if (vertical) {
    ArenaTextLineVertical line;
    line.component = LTComponent::from_rect(box);
    return arena.push_line(line);
  }
  ArenaTextLineHorizontal line;
  line.component = LTComponent::from_rect(box);
  return arena.push_line(line);
}

// "H 0 1 _ 2 $": orientation, then character ids, "_" for a word space and "$" for a line end
// (any other annotation shows its text in quotes).
inline std::string describe_line(const LayoutArena& arena, LineId id) {
  const ArenaTextLine& line = arena.line_at(id);
  std::string out = line.is_vertical() ? "V" : "H";
  for (const ArenaElem& elem : arena.elements_of(id)) {
    out += ' ';
    if (const auto* ch = std::get_if<CharId>(&elem)) {
      out += std::to_string(ch->index);
      continue;
    }
    const std::string& text = arena.anno_at(std::get<AnnoId>(elem)).text;
    out += text == " " ? "_" : text == "\n" ? "$" : "'" + text + "'";
  }
  return out;
}

inline std::vector<std::string> describe_lines(const LayoutArena& arena,
                                               const std::vector<LineId>& ids) {
  std::vector<std::string> out;
  for (LineId id : ids) out.push_back(describe_line(arena, id));
  return out;
}

// A box as its line ids in member order.
inline std::vector<std::size_t> member_indices(const ArenaTextBox& box) {
  std::vector<std::size_t> out;
  for (LineId id : box.lines) out.push_back(id.index);
  return out;
}

}  // namespace veltrin::testing
