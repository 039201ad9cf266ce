// The flat records that table extraction works on: characters and edges in the top-left frame
// (bbox.hpp), words built from characters, and the lines a caller adds by hand. All are plain
// values; a character's text stays a key of the page arena it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/layout/arena.hpp"
#include "core/layout/table/bbox.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin::table {

// Ordered by value: horizontal before vertical.
enum class Orientation : std::uint8_t { Horizontal = 0, Vertical = 1 };

enum class TextDir : std::uint8_t {
  Ttb = 0,  // top to bottom
  Btt = 1,  // bottom to top
  Ltr = 2,  // left to right
  Rtl = 3,  // right to left
};

// Where an edge comes from. EdgeObj::object_type points at one of these (or at other text with
// static storage), so copying an edge never copies its type.
inline constexpr std::string_view kLineEdge = "line";
inline constexpr std::string_view kRectEdge = "rect_edge";
inline constexpr std::string_view kCurveEdge = "curve_edge";
inline constexpr std::string_view kWordEdge = "word_edge";
inline constexpr std::string_view kExplicitEdge = "explicit_edge";

struct CharObj {
  StrKey text{};  // resolved through the page's ArenaLookup when needed
  double x0 = 0.0;
  double x1 = 0.0;
  double top = 0.0;
  double bottom = 0.0;
  double doctop = 0.0;  // top + the page's offset within the document
  double width = 0.0;   // x1 - x0
  double height = 0.0;  // bottom - top
  double size = 0.0;    // font size
  bool upright = true;

  BBox bbox() const { return {x0, top, x1, bottom}; }
  bool operator==(const CharObj&) const = default;
};

// A ruling edge or a candidate edge. Its position is x0 when vertical and top when horizontal;
// it runs from x0 to x1 (horizontal) or from top to bottom (vertical).
struct EdgeObj {
  double x0 = 0.0;
  double x1 = 0.0;
  double top = 0.0;
  double bottom = 0.0;
  double width = 0.0;   // x1 - x0
  double height = 0.0;  // bottom - top
  std::optional<Orientation> orientation;  // absent for slanted curve segments
  std::string_view object_type;            // static text, see kLineEdge and friends

  BBox bbox() const { return {x0, top, x1, bottom}; }
  bool operator==(const EdgeObj&) const = default;
};

struct WordObj {
  std::string text;
  double x0 = 0.0;
  double x1 = 0.0;
  double top = 0.0;
  double bottom = 0.0;
  double doctop = 0.0;
  double width = 0.0;
  double height = 0.0;
  bool upright = true;
  TextDir direction = TextDir::Ltr;  // direction of the characters within the word

  BBox bbox() const { return {x0, top, x1, bottom}; }
  bool operator==(const WordObj&) const = default;
};

// Lines a caller supplies in the table settings.
struct ExplicitCoord {
  double position = 0.0;  // x for a vertical line, y for a horizontal one
  bool operator==(const ExplicitCoord&) const = default;
};
struct ExplicitEdge {
  EdgeObj edge;
  bool operator==(const ExplicitEdge&) const = default;
};
struct ExplicitRect {
  BBox rect;  // each side counts as a line
  bool operator==(const ExplicitRect&) const = default;
};
struct ExplicitCurve {
  std::vector<Point> points;  // (x, y) in the top-left frame
  bool operator==(const ExplicitCurve&) const = default;
};

struct ExplicitLine : std::variant<ExplicitCoord, ExplicitEdge, ExplicitRect, ExplicitCurve> {
  using variant::variant;
};

// Positions of a vertical or horizontal edge in the intersection sweep's edge lists, and of a
// character in the finder's character list (not the layout arena's character ids).
using VEdgeId = std::size_t;
using HEdgeId = std::size_t;
using CharId = std::size_t;

}  // namespace veltrin::table
