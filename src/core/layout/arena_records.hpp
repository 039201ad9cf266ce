// The record format the layout device writes into the page arena, and that materialisation and
// the table collector read. Strings are StrKey values and colours ColorId values of the same
// arena; lists live in its bump region. Records own nothing outside the region (they are
// trivially destructible), so the arena's reset releases a whole page at once. All of it is
// valid only until that reset.
//
// Coordinates are in page space: origin at the lower left, y up, after the current
// transformation matrix.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/arena/bump_list.hpp"
#include "core/layout/arena.hpp"
#include "core/layout/container.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

struct ArenaPathSegment {
  char op = 0;
  BumpList<Point> points;
};

struct ArenaDashing {
  BumpList<double> dash_array;
  double phase = 0.0;
};

struct ArenaChar {
  Rect bbox;  // min and max over the glyph box's corners mapped to page space
  StrKey text{};
  StrKey fontname{};
  double size = 0.0;
  bool upright = true;
  double adv = 0.0;
  Matrix matrix;
  std::optional<std::int32_t> mcid;  // innermost marked-content sequence that has one
  std::optional<StrKey> tag;         // innermost (top) marked-content sequence
  std::optional<StrKey> ncs_name;
  std::optional<StrKey> scs_name;
  ColorId ncolor{};
  ColorId scolor{};
};

// What lines, rectangles and curves share besides their geometry.
struct ArenaPathCommon {
  double linewidth = 0.0;
  bool stroke = false;
  bool fill = false;
  bool evenodd = false;
  ColorId stroking_color{};
  ColorId non_stroking_color{};
  std::optional<BumpList<ArenaPathSegment>> original_path;
  std::optional<ArenaDashing> dashing_style;
  std::optional<std::int32_t> mcid;
  std::optional<StrKey> tag;
};

struct ArenaLine : ArenaPathCommon {
  Point p0;
  Point p1;
};

struct ArenaRect : ArenaPathCommon {
  // Two opposite corners in path order, not normalised: x0 may exceed x1, y0 may exceed y1.
  Rect bbox;
};

struct ArenaCurve : ArenaPathCommon {
  BumpList<Point> pts;
};

struct ArenaImage {
  StrKey name{};
  Rect bbox;
  ImageSrcSize srcsize;
  bool imagemask = false;
  std::int32_t bits = 0;
  BumpList<StrKey> colorspace;
};

struct ArenaItem;

struct ArenaFigure {
  StrKey name{};
  FormRect bbox;  // the form's rectangle in its own space
  Matrix matrix;  // maps that rectangle to page space
  BumpList<ArenaItem> items;  // drawn inside the form, in drawing order
};

struct ArenaItem
    : std::variant<ArenaChar, ArenaLine, ArenaRect, ArenaCurve, ArenaImage, ArenaFigure> {
  using variant::variant;
};

struct ArenaPage {
  std::int32_t pageid = 0;
  Rect bbox;
  double rotate = 0.0;
  BumpList<ArenaItem> items;  // in drawing order

  ArenaPage(BumpRegion& region, std::int32_t pageid, const Rect& bbox, double rotate)
      : pageid(pageid), bbox(bbox), rotate(rotate), items(region) {}

  void add(ArenaItem item) { items.push_back(std::move(item)); }
  // The page as layout items: one item per record, in order; strings and colours copied out of
  // the arena, which is only read. Defined in materialize.cpp.
  LTPage materialize(const ArenaLookup& arena) const;
};

// A reset releases a page without running destructors: records must not own anything else.
static_assert(std::is_trivially_destructible_v<ArenaItem>);
static_assert(std::is_trivially_destructible_v<ArenaPage>);

}  // namespace veltrin
