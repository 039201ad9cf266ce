// The bounding box that every layout item carries, and the box arithmetic shared by the item
// model and the grouping code.
//
// Unions start from the empty box (MAX, MAX, -MAX, -MAX), so a union of nothing stays empty.
// Their minimum and maximum ignore a NaN operand (min_ignoring_nan / max_ignoring_nan): a point
// or box with NaN coordinates leaves a union unchanged in those coordinates.
#pragma once

#include <concepts>
#include <limits>

#include "core/utils/geometry.hpp"
#include "core/utils/minmax.hpp"

namespace veltrin {

inline constexpr double kLayoutMax = std::numeric_limits<double>::max();

struct LTComponent {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;

  static constexpr LTComponent empty_box() {
    return {kLayoutMax, kLayoutMax, -kLayoutMax, -kLayoutMax};
  }
  static constexpr LTComponent from_rect(const Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  Rect bbox() const { return {x0, y0, x1, y1}; }
  void set_bbox(double nx0, double ny0, double nx1, double ny1) {
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
  }
  void set_bbox(const Rect& r) { set_bbox(r.x0, r.y0, r.x1, r.y1); }

  // Plain IEEE comparisons: a NaN width or height makes the box non-empty.
  bool is_empty() const { return width() <= 0 || height() <= 0; }

  bool is_hoverlap(const LTComponent& b) const { return b.x0 <= x1 && x0 <= b.x1; }
  // The smaller distance between opposite edges, not the length of the shared interval.
  double hoverlap(const LTComponent& b) const;
  double hdistance(const LTComponent& b) const;
  bool is_voverlap(const LTComponent& b) const { return b.y0 <= y1 && y0 <= b.y1; }
  double voverlap(const LTComponent& b) const;
  double vdistance(const LTComponent& b) const;

  // Widens this box to cover `b` (NaN-ignoring).
  void include(const LTComponent& b) {
    x0 = min_ignoring_nan(x0, b.x0);
    y0 = min_ignoring_nan(y0, b.y0);
    x1 = max_ignoring_nan(x1, b.x1);
    y1 = max_ignoring_nan(y1, b.y1);
  }
  void include_point(const Point& p);

  bool operator==(const LTComponent&) const = default;
};

// The box of a layout value: its own `component`, or the component of what it wraps (overloads
// next to the wrapping types).
template <typename T>
  requires requires(const T& v) {
    { v.component } -> std::convertible_to<const LTComponent&>;
  }
const LTComponent& component_of(const T& value) {
  return value.component;
}

// The bounding-box operations (x0, y0, x1, y1, bbox, width, height) for a type whose box
// `component_of` finds. Makes the layout types usable wherever a HasBBox is expected.
template <typename D>
struct BBoxOps {
  double x0() const { return box().x0; }
  double y0() const { return box().y0; }
  double x1() const { return box().x1; }
  double y1() const { return box().y1; }
  Rect bbox() const { return box().bbox(); }
  double width() const { return box().width(); }
  double height() const { return box().height(); }
  bool operator==(const BBoxOps&) const = default;

 private:
  const LTComponent& box() const { return component_of(static_cast<const D&>(*this)); }
};

}  // namespace veltrin
