/*
 * Builds the layout items declared alongside. Characters and images take their box straight from
 * the given rectangle. Curves take theirs from the extent of their points, and lines and
 * rectangles are curves of two or four points, so they get their boxes the same way. Each dashing
 * variant builds the plain item first and then attaches the original path and dash pattern; marked
 * content is left absent for the caller to set.
 */
#include "core/layout/items.hpp"

#include "core/utils/fatal.hpp"
#include "core/utils/numfmt.hpp"

namespace veltrin {
namespace {

// Starts from the empty box and grows it by each point in turn, so an empty list returns the empty
// box unchanged.
LTComponent extent_of(const std::vector<Point>& pts) {
  LTComponent box = LTComponent::empty_box();
  for (const Point& p : pts) box.include_point(p);
  return box;
}

// Corners in the order (x0, y0), (x1, y0), (x1, y1), (x0, y1). The box later comes from the extent
// of these points, so a rectangle given with x0 = 5 and x1 = 2 still gets a box from 2 to 5.
std::vector<Point> corners_of(const Rect& r) {
  return {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
}

}  // namespace

// The builder's setters cover the tag, the upright flag and the colours. The advance, the matrix
// and mcid have no setter, so they are written into value_ directly through the friend access. The
// colour space names stay absent here; callers add them with set_ncs and set_scs.
LTChar LTChar::with_colors_matrix(const Rect& bbox, std::string_view text,
                                  std::string_view fontname, double size, bool upright,
                                  double adv, const Matrix& matrix,
                                  std::optional<std::int32_t> mcid, std::optional<std::string> tag,
                                  std::optional<ColorComponents> non_stroking_color,
                                  std::optional<ColorComponents> stroking_color) {
  LTCharBuilder builder(bbox, text, fontname, size);
  // The rvalue-qualified setters return a reference to this same builder, and std::move only casts
  // it, so `builder` still holds every value set here and can be used below.
  std::move(builder)
      .upright(upright)
      .tag(std::move(tag))
      .non_stroking_color(std::move(non_stroking_color))
      .stroking_color(std::move(stroking_color));
  builder.value_.adv = adv;
  builder.value_.matrix = matrix;
  builder.value_.mcid = mcid;
  // Moves the finished character out; the builder is not touched afterwards.
  return std::move(builder).build();
}

LTCharBuilder::LTCharBuilder(const Rect& bbox, std::string_view text, std::string_view fontname,
                             double size) {
  value_.component = LTComponent::from_rect(bbox);
  value_.text = text;
  value_.fontname = fontname;
  value_.size = size;
}

LTCharBuilder&& LTCharBuilder::upright(bool value) && {
  value_.upright = value;
  return std::move(*this);
}

LTCharBuilder&& LTCharBuilder::tag(std::optional<std::string> value) && {
  value_.tag = std::move(value);
  return std::move(*this);
}

LTCharBuilder&& LTCharBuilder::non_stroking_color(std::optional<ColorComponents> value) && {
  value_.non_stroking_color = std::move(value);
  return std::move(*this);
}

LTCharBuilder&& LTCharBuilder::stroking_color(std::optional<ColorComponents> value) && {
  value_.stroking_color = std::move(value);
  return std::move(*this);
}

LTChar LTCharBuilder::build() && { return std::move(value_); }

// component is declared before pts, so it is initialised first and reads pts_ before pts_ is moved
// into pts. Swapping the two declarations would compute the box from a moved-from vector.
LTCurve::LTCurve(double linewidth_, std::vector<Point> pts_, bool stroke_, bool fill_,
                 bool evenodd_, std::optional<ColorComponents> stroking_color_,
                 std::optional<ColorComponents> non_stroking_color_)
    : component(extent_of(pts_)),
      pts(std::move(pts_)),
      linewidth(linewidth_),
      stroke(stroke_),
      fill(fill_),
      evenodd(evenodd_),
      stroking_color(std::move(stroking_color_)),
      non_stroking_color(std::move(non_stroking_color_)) {}

// Builds the plain curve so the box is computed once, then attaches the path and dash pattern.
// Either may be absent.
LTCurve LTCurve::new_with_dashing(double linewidth, std::vector<Point> pts, bool stroke,
                                  bool fill, bool evenodd,
                                  std::optional<ColorComponents> stroking_color,
                                  std::optional<ColorComponents> non_stroking_color,
                                  std::optional<OriginalPath> original_path,
                                  std::optional<DashingStyle> dashing_style) {
  LTCurve curve(linewidth, std::move(pts), stroke, fill, evenodd, std::move(stroking_color),
                std::move(non_stroking_color));
  curve.original_path = std::move(original_path);
  curve.dashing_style = std::move(dashing_style);
  return curve;
}

// About 16 characters are reserved per point. An empty point list yields an empty string.
std::string LTCurve::get_pts() const {
  std::string out;
  out.reserve(pts.size() * 16);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    // A comma goes before every point but the first, and another goes between x and y, so the
    // output is one flat list. For example, (1, 2) and (3.5, 0) give "1.000,2.000,3.500,0.000".
    if (i != 0) out += ',';
    append_fixed3(out, pts[i].x);
    out += ',';
    append_fixed3(out, pts[i].y);
  }
  return out;
}

// The box is the extent of the two points, so it is normalised whatever order p0 and p1 come in.
LTLine::LTLine(double linewidth, const Point& p0, const Point& p1, bool stroke, bool fill,
               bool evenodd, std::optional<ColorComponents> stroking_color,
               std::optional<ColorComponents> non_stroking_color)
    : curve(linewidth, {p0, p1}, stroke, fill, evenodd, std::move(stroking_color),
            std::move(non_stroking_color)) {}

// Goes through the curve's dashing factory and wraps the result with the private constructor,
// which takes the two-point curve as it is.
LTLine LTLine::new_with_dashing(double linewidth, const Point& p0, const Point& p1, bool stroke,
                                bool fill, bool evenodd,
                                std::optional<ColorComponents> stroking_color,
                                std::optional<ColorComponents> non_stroking_color,
                                std::optional<OriginalPath> original_path,
                                std::optional<DashingStyle> dashing_style) {
  return LTLine(LTCurve::new_with_dashing(linewidth, {p0, p1}, stroke, fill, evenodd,
                                          std::move(stroking_color),
                                          std::move(non_stroking_color), std::move(original_path),
                                          std::move(dashing_style)));
}

// pts is public, so its length is checked on each access. A line whose list was emptied stops the
// process instead of reading out of range.
const Point& LTLine::p0() const {
  if (curve.pts.empty()) fatal_error("LTLine without its two points");
  return curve.pts[0];
}

// Needs at least two points. A list of exactly one point passes p0 but fails here.
const Point& LTLine::p1() const {
  if (curve.pts.size() < 2) fatal_error("LTLine without its two points");
  return curve.pts[1];
}

// The rectangle's box comes from its four corners through the curve, not from bbox directly.
LTRect::LTRect(double linewidth, const Rect& bbox, bool stroke, bool fill, bool evenodd,
               std::optional<ColorComponents> stroking_color,
               std::optional<ColorComponents> non_stroking_color)
    : curve(linewidth, corners_of(bbox), stroke, fill, evenodd, std::move(stroking_color),
            std::move(non_stroking_color)) {}

// Same corner order as the plain constructor; only the path and dash pattern are added.
LTRect LTRect::new_with_dashing(double linewidth, const Rect& bbox, bool stroke, bool fill,
                                bool evenodd, std::optional<ColorComponents> stroking_color,
                                std::optional<ColorComponents> non_stroking_color,
                                std::optional<OriginalPath> original_path,
                                std::optional<DashingStyle> dashing_style) {
  return LTRect(LTCurve::new_with_dashing(linewidth, corners_of(bbox), stroke, fill, evenodd,
                                          std::move(stroking_color),
                                          std::move(non_stroking_color), std::move(original_path),
                                          std::move(dashing_style)));
}

// Unlike curves, the image keeps bbox exactly as given through from_rect.
LTImage::LTImage(std::string_view name_, const Rect& bbox, ImageSrcSize srcsize_, bool imagemask_,
                 std::int32_t bits_, std::vector<std::string> colorspace_)
    : component(LTComponent::from_rect(bbox)),
      name(name_),
      srcsize(srcsize_),
      imagemask(imagemask_),
      bits(bits_),
      colorspace(std::move(colorspace_)) {}

}  // namespace veltrin
