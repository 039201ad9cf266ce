// PointKey: an (x, y) position as a key of hash maps and sorts in table extraction
// (intersection points, cell corners). Two keys are one point when both coordinates are equal
// as numbers, with -0.0 equal to 0.0 and every NaN equal to every NaN; the hash agrees. The
// key keeps the coordinates exactly as given, so a cell built from a point carries the edges'
// own values.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>

#include "core/layout/table/float_key.hpp"

namespace veltrin::table {

struct PointKey {
  double x = 0.0;
  double y = 0.0;

  friend bool operator==(const PointKey& a, const PointKey& b) {
    return key_f64(a.x) == key_f64(b.x) && key_f64(a.y) == key_f64(b.y);
  }
};

// x first, then y, each in the total order of key_f64 (NaN above every number).
inline bool point_less(const PointKey& a, const PointKey& b) {
  const std::strong_ordering by_x = key_f64(a.x) <=> key_f64(b.x);
  if (by_x != 0) return by_x < 0;
  return key_f64(a.y) < key_f64(b.y);
}

}  // namespace veltrin::table

template <>
struct std::hash<veltrin::table::PointKey> {
  std::size_t operator()(const veltrin::table::PointKey& p) const noexcept {
    const std::hash<veltrin::table::KeyF64> h;
    const std::size_t hx = h(veltrin::table::key_f64(p.x));
    const std::size_t hy = h(veltrin::table::key_f64(p.y));
    return hx ^ (hy + 0x9e3779b97f4a7c15ULL + (hx << 6) + (hx >> 2));
  }
};
