// The intersection sweep against a brute-force oracle that tests every pair of a vertical and a
// horizontal edge, on random edge sets with repeated, extreme, infinite and NaN coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "core/layout/table/float_key.hpp"
#include "core/layout/table/intersections.hpp"

namespace veltrin::table {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t ord(double v) { return key_f64(v).ordinal(); }

// Point by coordinate keys, so -0.0 and 0.0 are one point and all NaNs one value.
using OraclePoint = std::pair<std::uint64_t, std::uint64_t>;
using OracleMap = std::map<OraclePoint, IntersectionIdx>;

std::vector<EdgeObj> sorted_by(const std::vector<EdgeObj>& edges, Orientation o) {
  std::vector<EdgeObj> out;
  for (const EdgeObj& e : edges) {
    if (e.orientation == o) out.push_back(e);
  }
  const bool vertical = o == Orientation::Vertical;
  std::stable_sort(out.begin(), out.end(), [vertical](const EdgeObj& a, const EdgeObj& b) {
    const auto ka = vertical ? std::pair(ord(a.x0), ord(a.top)) : std::pair(ord(a.top), ord(a.x0));
    const auto kb = vertical ? std::pair(ord(b.x0), ord(b.top)) : std::pair(ord(b.top), ord(b.x0));
    return ka < kb;
  });
  return out;
}

// Every pair tested directly. V is active when the query of H comes after V's addition (at
// V.top - y_tol; additions first at one position) and before its removal (at V.bottom + y_tol;
// removals last), where a removal that sorts before the addition removes nothing. Positions
// compare in key_f64 order.
OracleMap oracle(const std::vector<EdgeObj>& v, const std::vector<EdgeObj>& h, double x_tol,
                 double y_tol) {
  OracleMap out;
  if (x_tol > 0.0 && std::isinf(x_tol + x_tol)) return out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const EdgeObj& V = v[i];
    if (!std::isfinite(V.x0)) continue;
    const std::uint64_t add = ord(V.top - y_tol);
    const std::uint64_t remove = ord(V.bottom + y_tol);
    for (std::size_t j = 0; j < h.size(); ++j) {
      const EdgeObj& H = h[j];
      const std::uint64_t query = ord(H.top);
      const bool active = add <= query && (remove < add || query <= remove);
      const bool lanes = V.top <= H.top + y_tol && V.bottom >= H.top - y_tol &&
                         V.x0 >= H.x0 - x_tol && V.x0 <= H.x1 + x_tol;
      if (!active || !lanes) continue;
      IntersectionIdx& at = out[{ord(V.x0), ord(H.top)}];
      at.v.push_back(i);
      at.h.push_back(j);
    }
  }
  return out;
}

class EdgeGen {
 public:
  explicit EdgeGen(std::uint64_t seed) : rng_(seed) {}

  double coord() {
    static constexpr double kSpecial[] = {0.0,  -0.0, 1.0,    2.5,     3.0,     10.0,
                                          50.0, 100., -7.0,   1e12,    1e308,   -1e308,
                                          kInf, -kInf, kNaN, 4.9e-324, 97.0000001};
    const int pick = std::uniform_int_distribution<int>(0, 9)(rng_);
    if (pick == 0) {
      return kSpecial[std::uniform_int_distribution<std::size_t>(0, std::size(kSpecial) - 1)(rng_)];
    }
    // Mostly a coarse grid, so positions repeat and sit exactly at tolerance borders.
    if (pick < 7) return std::uniform_int_distribution<int>(-4, 40)(rng_) * 2.5;
    return std::uniform_real_distribution<double>(-10.0, 110.0)(rng_);
  }

  double tolerance() {
    static constexpr double kTols[] = {0.0,  3.0,  0.5,   2.5,   1e-9,  -1.0,
                                       kNaN, kInf, -kInf, 1e300, 1e308, 5.0};
    return kTols[std::uniform_int_distribution<std::size_t>(0, std::size(kTols) - 1)(rng_)];
  }

  EdgeObj edge() {
    EdgeObj e;
    const int kind = std::uniform_int_distribution<int>(0, 9)(rng_);
    const double a = coord();
    const double b = coord();
    const double c = coord();
    if (kind < 5) {
      e.x0 = e.x1 = a;
      e.top = std::fmin(b, c);
      e.bottom = std::fmax(b, c);
      if (kind == 0) std::swap(e.top, e.bottom);  // malformed: top below bottom
      e.orientation = Orientation::Vertical;
    } else if (kind < 9) {
      e.top = e.bottom = a;
      e.x0 = std::fmin(b, c);
      e.x1 = std::fmax(b, c);
      if (kind == 5) std::swap(e.x0, e.x1);
      e.orientation = Orientation::Horizontal;
    } else {
      e.x0 = a;
      e.x1 = b;
      e.top = c;
      e.bottom = a;
    }
    e.width = e.x1 - e.x0;
    e.height = e.bottom - e.top;
    e.object_type = kLineEdge;
    return e;
  }

  std::size_t count(std::size_t max) {
    return std::uniform_int_distribution<std::size_t>(0, max)(rng_);
  }

 private:
  std::mt19937_64 rng_;
};

TEST(IntersectionOracleTest, SweepAgreesWithBruteForceOnRandomEdgeSets) {
  EdgeGen gen(20240521);
  std::size_t points_seen = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    std::vector<EdgeObj> edges(gen.count(trial < 3000 ? 24 : 160));
    for (EdgeObj& e : edges) e = gen.edge();
    const double x_tol = gen.tolerance();
    const double y_tol = gen.tolerance();

    const SweepResult got = edges_to_intersections(edges, x_tol, y_tol);
    const std::vector<EdgeObj> v = sorted_by(edges, Orientation::Vertical);
    const std::vector<EdgeObj> h = sorted_by(edges, Orientation::Horizontal);
    ASSERT_EQ(got.store.v.size(), v.size());
    ASSERT_EQ(got.store.h.size(), h.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      ASSERT_EQ(BBoxKey::of(got.store.v[i].bbox()), BBoxKey::of(v[i].bbox())) << trial;
    }
    for (std::size_t j = 0; j < h.size(); ++j) {
      ASSERT_EQ(BBoxKey::of(got.store.h[j].bbox()), BBoxKey::of(h[j].bbox())) << trial;
    }

    const OracleMap want = oracle(v, h, x_tol, y_tol);
    ASSERT_EQ(got.intersections.size(), want.size()) << "trial " << trial;
    for (const auto& [point, idx] : got.intersections) {
      const auto it = want.find({ord(point.x), ord(point.y)});
      ASSERT_NE(it, want.end()) << "trial " << trial << " extra point " << point.x << ","
                                << point.y;
      EXPECT_EQ(idx, it->second) << "trial " << trial;
    }
    points_seen += want.size();
  }
  // The generator must produce a meaningful number of meetings to compare.
  EXPECT_GT(points_seen, 10000u);
}

}  // namespace
}  // namespace veltrin::table
