// Layout items drawn on a page: glyphs, virtual text elements, painted paths and image
// placements. Plain values: each owns its strings and lists outright.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "core/layout/component.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

// Gray, RGB and CMYK colours stay inside the item; longer ones (patterns, DeviceN) go to the heap.
using ColorComponents = boost::container::small_vector<double, 4>;

// A painted path as segments: the operator letter and its points, already in page space (the
// interpreter's PathSegment is the segment before the matrix).
struct OriginalPathSegment {
  char op = 0;
  std::vector<Point> points;
  bool operator==(const OriginalPathSegment&) const = default;
};
using OriginalPath = std::vector<OriginalPathSegment>;

struct DashingStyle {
  std::vector<double> dash_array;
  double phase = 0.0;
  bool operator==(const DashingStyle&) const = default;
};

// One rendered glyph. The box is stored as given, never normalised.
struct LTChar : BBoxOps<LTChar> {
  LTComponent component;
  std::string text;
  std::string fontname;
  double size = 0.0;
  bool upright = true;
  double adv = 0.0;
  Matrix matrix;
  std::optional<std::int32_t> mcid;
  std::optional<std::string> tag;
  std::optional<std::string> ncs;  // non-stroking colour space name
  std::optional<std::string> scs;  // stroking colour space name
  std::optional<ColorComponents> non_stroking_color;
  std::optional<ColorComponents> stroking_color;

  static LTChar with_colors_matrix(const Rect& bbox, std::string_view text,
                                   std::string_view fontname, double size, bool upright,
                                   double adv, const Matrix& matrix,
                                   std::optional<std::int32_t> mcid,
                                   std::optional<std::string> tag,
                                   std::optional<ColorComponents> non_stroking_color,
                                   std::optional<ColorComponents> stroking_color);

  std::string_view get_text() const { return text; }
  void set_ncs(std::optional<std::string> value) { ncs = std::move(value); }
  void set_scs(std::optional<std::string> value) { scs = std::move(value); }

  bool operator==(const LTChar&) const = default;
};

// Builds an LTChar from a box, text, font name and size; everything else starts at its
// default (upright, no advance, identity matrix, no marked content, colours or spaces).
class LTCharBuilder {
 public:
  // The setters work on a temporary builder and hand it on: LTCharBuilder(...).upright(false)
  // .tag("P").build().
  LTCharBuilder(const Rect& bbox, std::string_view text, std::string_view fontname, double size);

  LTCharBuilder&& upright(bool value) &&;
  LTCharBuilder&& tag(std::optional<std::string> value) &&;
  LTCharBuilder&& non_stroking_color(std::optional<ColorComponents> value) &&;
  LTCharBuilder&& stroking_color(std::optional<ColorComponents> value) &&;
  // The box is exactly the builder's box.
  LTChar build() &&;

 private:
  friend struct LTChar;  // with_colors_matrix also sets the advance, matrix and mcid
  LTChar value_;
};

// A virtual text element inserted between characters ("\n" or " "); it has no box.
struct LTAnno {
  std::string text;
  explicit LTAnno(std::string_view t) : text(t) {}
  std::string_view get_text() const { return text; }
  bool operator==(const LTAnno&) const = default;
};

// A painted path; its box is the extent of its points.
struct LTCurve : BBoxOps<LTCurve> {
  LTComponent component = LTComponent::empty_box();
  std::vector<Point> pts;
  double linewidth = 0.0;
  bool stroke = false;
  bool fill = false;
  bool evenodd = false;
  std::optional<ColorComponents> stroking_color;
  std::optional<ColorComponents> non_stroking_color;
  std::optional<OriginalPath> original_path;
  std::optional<DashingStyle> dashing_style;
  std::optional<std::int32_t> mcid;
  std::optional<std::string> tag;

  LTCurve(double linewidth, std::vector<Point> pts, bool stroke, bool fill, bool evenodd,
          std::optional<ColorComponents> stroking_color,
          std::optional<ColorComponents> non_stroking_color);
  static LTCurve new_with_dashing(double linewidth, std::vector<Point> pts, bool stroke,
                                  bool fill, bool evenodd,
                                  std::optional<ColorComponents> stroking_color,
                                  std::optional<ColorComponents> non_stroking_color,
                                  std::optional<OriginalPath> original_path,
                                  std::optional<DashingStyle> dashing_style);

  void set_marked_content(std::optional<std::int32_t> new_mcid,
                          std::optional<std::string> new_tag) {
    mcid = new_mcid;
    tag = std::move(new_tag);
  }
  // "x,y" of each point with three decimals, the points joined by ",".
  std::string get_pts() const;

  bool operator==(const LTCurve&) const = default;
};

// A single straight segment: a curve of exactly two points.
struct LTLine : BBoxOps<LTLine> {
  LTCurve curve;

  LTLine(double linewidth, const Point& p0, const Point& p1, bool stroke, bool fill,
         bool evenodd, std::optional<ColorComponents> stroking_color,
         std::optional<ColorComponents> non_stroking_color);
  static LTLine new_with_dashing(double linewidth, const Point& p0, const Point& p1,
                                 bool stroke, bool fill, bool evenodd,
                                 std::optional<ColorComponents> stroking_color,
                                 std::optional<ColorComponents> non_stroking_color,
                                 std::optional<OriginalPath> original_path,
                                 std::optional<DashingStyle> dashing_style);

  // The two points; the curve's point list must not have been shortened by hand.
  const Point& p0() const;
  const Point& p1() const;
  void set_marked_content(std::optional<std::int32_t> mcid, std::optional<std::string> tag) {
    curve.set_marked_content(mcid, std::move(tag));
  }

  bool operator==(const LTLine&) const = default;

 private:
  explicit LTLine(LTCurve c) : curve(std::move(c)) {}
};

// An axis-aligned rectangle: a curve of its four corners, starting at (x0, y0) and going
// through (x1, y0). The box is normalised, whichever corners were given.
struct LTRect : BBoxOps<LTRect> {
  LTCurve curve;

  LTRect(double linewidth, const Rect& bbox, bool stroke, bool fill, bool evenodd,
         std::optional<ColorComponents> stroking_color,
         std::optional<ColorComponents> non_stroking_color);
  static LTRect new_with_dashing(double linewidth, const Rect& bbox, bool stroke, bool fill,
                                 bool evenodd, std::optional<ColorComponents> stroking_color,
                                 std::optional<ColorComponents> non_stroking_color,
                                 std::optional<OriginalPath> original_path,
                                 std::optional<DashingStyle> dashing_style);

  void set_marked_content(std::optional<std::int32_t> mcid, std::optional<std::string> tag) {
    curve.set_marked_content(mcid, std::move(tag));
  }

  bool operator==(const LTRect&) const = default;

 private:
  explicit LTRect(LTCurve c) : curve(std::move(c)) {}
};

inline const LTComponent& component_of(const LTLine& line) { return line.curve.component; }
inline const LTComponent& component_of(const LTRect& rect) { return rect.curve.component; }

using ImageSrcSize = std::pair<std::optional<std::int32_t>, std::optional<std::int32_t>>;

// An image placement; the box is kept exactly as given.
struct LTImage : BBoxOps<LTImage> {
  LTComponent component;
  std::string name;
  ImageSrcSize srcsize;
  bool imagemask = false;
  std::int32_t bits = 0;
  std::vector<std::string> colorspace;

  LTImage(std::string_view name, const Rect& bbox, ImageSrcSize srcsize, bool imagemask,
          std::int32_t bits, std::vector<std::string> colorspace);

  bool operator==(const LTImage&) const = default;
};

}  // namespace veltrin
