// Painted paths into line, rectangle and curve records.
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "core/converter/layout_analyzer.hpp"
#include "core/limits.hpp"
#include "core/utils/matrix.hpp"

namespace veltrin {
namespace {

// Strict, so a difference of exactly 1e-6 is not "equal"; false when either side is NaN.
bool approx_eq(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The point an operation ends at; a closing "h" returns to the subpath's first point.
Point raw_point(std::span<const PathOp> ops, std::size_t i) {
  const PathOp& op = ops[i].count >= 2 ? ops[i] : ops[0];
  if (op.count < 2) return Point{};
  return Point{op.numbers[op.count - 2], op.numbers[op.count - 1]};
}

// Four sides alternating between vertical and horizontal, starting either way.
bool is_axis_aligned_quad(std::span<const Point> p) {
  return (approx_eq(p[0].x, p[1].x) && approx_eq(p[1].y, p[2].y) && approx_eq(p[2].x, p[3].x) &&
          approx_eq(p[3].y, p[0].y)) ||
         (approx_eq(p[0].y, p[1].y) && approx_eq(p[1].x, p[2].x) && approx_eq(p[2].y, p[3].y) &&
          approx_eq(p[3].x, p[0].x));
}

}  // namespace

void PDFLayoutAnalyzer::paint_path(const PDFGraphicState& gstate, bool stroke, bool fill,
                                   bool evenodd, std::span<const PathOp> ops) {
  // Without a container every record would be discarded.
  if (!cur_item_) return;
  if (ops.empty() || ops[0].op != 'm') return;
  if (ops.size() > limits::kMaxPagePathSegments - page_path_segments_) return;
  page_path_segments_ += ops.size();
  std::size_t moves = 0;
  for (const PathOp& op : ops) moves += op.op == 'm' ? 1 : 0;
  if (moves == 1) {
    paint_subpath(gstate, stroke, fill, evenodd, ops);
    return;
  }
  std::string shape;
  shape.reserve(ops.size());
  for (const PathOp& op : ops) shape += op.op;
  for (const OpRange& range : split_subpaths(shape)) {
    paint_subpath(gstate, stroke, fill, evenodd, ops.subspan(range.begin, range.end - range.begin));
  }
}

void PDFLayoutAnalyzer::paint_subpath(const PDFGraphicState& gstate, bool stroke, bool fill,
                                      bool evenodd, std::span<const PathOp> ops) {
  if (!take_record_slot()) return;
  const std::size_t n = ops.size();
  std::string shape;
  shape.reserve(n);
  points_.clear();
  BumpList<ArenaPathSegment> original(arena_.bump());
  original.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const PathOp& op = ops[i];
    shape += op.op;
    points_.push_back(apply_matrix_pt(ctm_, raw_point(ops, i)));
    ArenaPathSegment segment{op.op, BumpList<Point>(arena_.bump())};
    for (std::size_t k = 0; k + 1 < op.count; k += 2) {
      segment.points.push_back(apply_matrix_pt(ctm_, {op.numbers[k], op.numbers[k + 1]}));
    }
    original.push_back(std::move(segment));
  }

  // A last line back to the start followed by a close is the close alone.
  std::string_view kind = shape;
  std::size_t npts = points_.size();
  if (n >= 4 && kind.ends_with("lh") && points_[n - 2] == points_[0]) {
    shape.erase(n - 2, 1);
    kind = shape;
    npts -= 1;
  }
  const std::span<const Point> pts(points_.data(), npts);

  ArenaPathCommon common;
  common.linewidth = gstate.linewidth;
  common.stroke = stroke;
  common.fill = fill;
  common.evenodd = evenodd;
  const std::vector<double> scolor = gstate.scolor.to_vec();
  common.stroking_color = arena_.intern_color(scolor);
  const std::vector<double> ncolor = gstate.ncolor.to_vec();
  common.non_stroking_color = arena_.intern_color(ncolor);
  common.original_path = std::move(original);
  if (gstate.dash) {
    common.dashing_style = ArenaDashing{
        BumpList<double>(arena_.bump(), std::span<const double>(gstate.dash->array)),
        gstate.dash->phase};
  }
  common.mcid = current_mcid();
  common.tag = current_tag();

  if (kind == "ml" || kind == "mlh") {
    ArenaLine line;
    static_cast<ArenaPathCommon&>(line) = std::move(common);
    line.p0 = pts[0];
    line.p1 = pts[1];
    cur_item_->items.push_back(std::move(line));
    return;
  }
  if ((kind == "mlllh" || kind == "mllll") && pts[0] == pts[4] && is_axis_aligned_quad(pts)) {
    ArenaRect rect;
    static_cast<ArenaPathCommon&>(rect) = std::move(common);
    // The first and third corners as they come, not sorted.
    rect.bbox = Rect{pts[0].x, pts[0].y, pts[2].x, pts[2].y};
    cur_item_->items.push_back(std::move(rect));
    return;
  }
  ArenaCurve curve;
  static_cast<ArenaPathCommon&>(curve) = std::move(common);
  curve.pts = BumpList<Point>(arena_.bump(), pts);
  cur_item_->items.push_back(std::move(curve));
}

}  // namespace veltrin
