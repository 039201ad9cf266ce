#include "core/layout/table/collect.hpp"

#include <cmath>
#include <span>
#include <type_traits>
#include <variant>

#include "core/layout/table/edges.hpp"

namespace veltrin::table {
namespace {

// Two numbers closer than this count as equal when the page box is compared with the media
// box: the caller's page box is usually derived from the media box in floating point.
constexpr double kRectEqualTolerance = 1e-6;

class Collector {
 public:
  Collector(const PageGeometry& geom, TableObjects& out) : geom_(geom), out_(out) {
    const BBox& pb = geom.page_bbox;
    const Rect& mb = geom.mediabox;
    if (!rects_equal({pb.x0, pb.top, pb.x1, pb.bottom}, {mb.x0, mb.y0, mb.x1, mb.y1})) {
      crop_ = pb;
    }
  }

  void visit(const ArenaChar& r) {
    BBox box = to_top_left_bbox(r.bbox.x0, r.bbox.y0, r.bbox.x1, r.bbox.y1, geom_);
    if (crop_) {
      const std::optional<BBox> clipped = bbox_overlap(box, *crop_);
      if (!clipped) return;
      box = *clipped;
    }
    CharObj c;
    c.text = r.text;
    c.x0 = box.x0;
    c.x1 = box.x1;
    c.top = box.top;
    c.bottom = box.bottom;
    c.doctop = box.top + geom_.initial_doctop;
    c.width = box.x1 - box.x0;
    c.height = box.bottom - box.top;
    c.size = r.size;
    c.upright = r.upright;
    out_.chars.push_back(c);
  }

  void visit(const ArenaLine& r) {
    const auto [x0, x1] = ordered(r.p0.x, r.p1.x);
    const auto [y0, y1] = ordered(r.p0.y, r.p1.y);
    BBox box = to_top_left_bbox(x0, y0, x1, y1, geom_);
    // Exact equality: a slanted line has top != bottom and is taken as vertical.
    const Orientation orientation =
        box.top == box.bottom ? Orientation::Horizontal : Orientation::Vertical;
    if (crop_) {
      const std::optional<BBox> clipped = bbox_overlap(box, *crop_);
      if (!clipped) return;
      box = *clipped;
    }
    out_.edges.push_back(EdgeObj{box.x0, box.x1, box.top, box.bottom, box.x1 - box.x0,
                                 box.bottom - box.top, orientation, kLineEdge});
  }

  void visit(const ArenaRect& r) {
    const auto [x0, x1] = ordered(r.bbox.x0, r.bbox.x1);
    const auto [y0, y1] = ordered(r.bbox.y0, r.bbox.y1);
    add_edges(rect_to_edges(to_top_left_bbox(x0, y0, x1, y1, geom_)));
  }

  void visit(const ArenaCurve& r) {
    std::vector<Point> points;
    points.reserve(r.pts.size());
    for (const Point& p : r.pts) points.push_back(to_top_left_point(p, geom_));
    add_edges(curve_to_edges(points, kCurveEdge));
  }

  void visit(const ArenaImage&) {}

 private:
  // The smaller first: (b, a) when a > b, else (a, b), so a NaN keeps the written order.
  static std::pair<double, double> ordered(double a, double b) {
    return a > b ? std::pair{b, a} : std::pair{a, b};
  }

  void add_edges(const std::vector<EdgeObj>& edges) {
    for (const EdgeObj& edge : edges) {
      if (!crop_) {
        out_.edges.push_back(edge);
      } else if (std::optional<EdgeObj> clipped = clip_edge_to_bbox(edge, *crop_)) {
        out_.edges.push_back(*clipped);
      }
    }
  }

  const PageGeometry& geom_;
  TableObjects& out_;
  std::optional<BBox> crop_;
};

}  // namespace

std::pair<double, double> mb_offsets(const PageGeometry& geom) {
  return {geom.mediabox.x0, geom.mediabox.y0};
}

double page_height(const PageGeometry& geom) { return geom.mediabox.y1 - geom.mediabox.y0; }

BBox to_top_left_bbox(double x0, double y0, double x1, double y1, const PageGeometry& geom) {
  const auto [ox, oy] = mb_offsets(geom);
  const double h = page_height(geom);
  return {x0 + ox, oy + (h - y1), x1 + ox, oy + (h - y0)};
}

Point to_top_left_point(const Point& p, const PageGeometry& geom) {
  const auto [ox, oy] = mb_offsets(geom);
  const double h = page_height(geom);
  return {p.x + ox, oy + (h - p.y)};
}

std::optional<EdgeObj> clip_edge_to_bbox(const EdgeObj& edge, const BBox& crop) {
  const std::optional<BBox> o = bbox_overlap(edge.bbox(), crop);
  if (!o) return std::nullopt;
  EdgeObj out = edge;
  out.x0 = o->x0;
  out.x1 = o->x1;
  out.top = o->top;
  out.bottom = o->bottom;
  out.width = o->x1 - o->x0;
  out.height = o->bottom - o->top;
  return out;
}

bool rects_equal(const std::array<double, 4>& a, const std::array<double, 4>& b) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (!(std::fabs(a[i] - b[i]) < kRectEqualTolerance)) return false;
  }
  return true;
}

TableObjects collect_table_objects_from_arena(const ArenaPage& page, const PageGeometry& geom) {
  TableObjects out;
  Collector collector(geom, out);
  // Figures are walked with an explicit stack of item lists rather than by recursion, so the
  // depth of nested forms never touches the call stack; each list resumes where its figure was.
  struct Cursor {
    std::span<const ArenaItem> items;
    std::size_t next = 0;
  };
  std::vector<Cursor> stack{{page.items.span()}};
  while (!stack.empty()) {
    Cursor& cursor = stack.back();
    if (cursor.next == cursor.items.size()) {
      stack.pop_back();
      continue;
    }
    const ArenaItem& item = cursor.items[cursor.next++];
    if (const auto* figure = std::get_if<ArenaFigure>(&item)) {
      stack.push_back({figure->items.span()});  // invalidates `cursor`, which is not used again
      continue;
    }
    std::visit(
        [&collector](const auto& record) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(record)>, ArenaFigure>) {
            collector.visit(record);
          }
        },
        static_cast<const ArenaItem::variant&>(item));
  }
  return out;
}

}  // namespace veltrin::table
