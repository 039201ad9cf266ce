// Settings defaults, float keys, box keys and box overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/layout/table/bbox.hpp"
#include "core/layout/table/float_key.hpp"
#include "core/layout/table/records.hpp"
#include "core/layout/table/settings.hpp"

namespace veltrin::table {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TableSettingsTest, DefaultsOfEveryField) {
  const TableSettings s;
  EXPECT_EQ(s.probe_policy, TableProbePolicy::Auto);
  EXPECT_EQ(s.vertical_strategy, "lines");
  EXPECT_EQ(s.horizontal_strategy, "lines");
  EXPECT_TRUE(s.explicit_vertical_lines.empty());
  EXPECT_TRUE(s.explicit_horizontal_lines.empty());
  for (double v : {s.snap_x_tolerance, s.snap_y_tolerance, s.join_x_tolerance,
                   s.join_y_tolerance, s.edge_min_length, s.intersection_x_tolerance,
                   s.intersection_y_tolerance}) {
    EXPECT_EQ(v, 3.0);
  }
  EXPECT_EQ(s.edge_min_length_prefilter, 1.0);
  EXPECT_EQ(s.min_words_vertical, 3u);
  EXPECT_EQ(s.min_words_horizontal, 1u);

  const TextSettings& t = s.text_settings;
  EXPECT_EQ(t.x_tolerance, 3.0);
  EXPECT_EQ(t.y_tolerance, 3.0);
  EXPECT_FALSE(t.x_tolerance_ratio.has_value());
  EXPECT_FALSE(t.y_tolerance_ratio.has_value());
  EXPECT_FALSE(t.keep_blank_chars);
  EXPECT_FALSE(t.use_text_flow);
  EXPECT_TRUE(t.vertical_ttb);
  EXPECT_TRUE(t.horizontal_ltr);
  EXPECT_EQ(t.line_dir, TextDir::Ttb);
  EXPECT_EQ(t.char_dir, TextDir::Ltr);
  EXPECT_FALSE(t.line_dir_rotated.has_value());
  EXPECT_FALSE(t.char_dir_rotated.has_value());
  EXPECT_EQ(t.split_at_punctuation, "");
  EXPECT_TRUE(t.expand_ligatures);
  EXPECT_FALSE(t.layout);
}

TEST(TableSettingsTest, EnumValuesAndOrientationOrder) {
  EXPECT_EQ(static_cast<int>(TableProbePolicy::Auto), 0);
  EXPECT_EQ(static_cast<int>(TableProbePolicy::Always), 1);
  EXPECT_EQ(static_cast<int>(TableProbePolicy::Never), 2);
  EXPECT_EQ(static_cast<int>(TextDir::Ttb), 0);
  EXPECT_EQ(static_cast<int>(TextDir::Btt), 1);
  EXPECT_EQ(static_cast<int>(TextDir::Ltr), 2);
  EXPECT_EQ(static_cast<int>(TextDir::Rtl), 3);
  EXPECT_LT(Orientation::Horizontal, Orientation::Vertical);
}

// A copy compares equal to its source, and adding a point to the copy's curve leaves the source's
// curve at two points, so the copy holds its own point vector and the two settings then compare
// unequal.
TEST(TableSettingsTest, SettingsAndExplicitLinesCopyDeeply) {
  TableSettings s;
  s.explicit_vertical_lines.push_back(ExplicitCoord{100.0});
  s.explicit_vertical_lines.push_back(ExplicitCurve{{{0, 0}, {0, 7}}});
  s.explicit_horizontal_lines.push_back(ExplicitRect{{0, 0, 5, 5}});
  s.explicit_horizontal_lines.push_back(
      ExplicitEdge{{1, 1, 0, 50, 0, 50, Orientation::Vertical, kExplicitEdge}});
  TableSettings copy = s;
  EXPECT_EQ(copy, s);
  std::get<ExplicitCurve>(copy.explicit_vertical_lines[1]).points.push_back({3, 3});
  EXPECT_EQ(std::get<ExplicitCurve>(s.explicit_vertical_lines[1]).points.size(), 2u);
  EXPECT_NE(copy, s);
}

TEST(KeyF64Test, EqualityCanonicalisesZeroAndNaN) {
  const double negative_nan = -kNaN;
  const double payload_nan = std::bit_cast<double>(std::uint64_t{0x7ff0000000000001});
  EXPECT_EQ(key_f64(kNaN), key_f64(negative_nan));
  EXPECT_EQ(key_f64(kNaN), key_f64(payload_nan));
  EXPECT_EQ(key_f64(-0.0), key_f64(0.0));
  EXPECT_NE(key_f64(1.0), key_f64(std::nextafter(1.0, 2.0)));
  EXPECT_NE(key_f64(kInf), key_f64(kNaN));
  EXPECT_FALSE(std::signbit(key_f64(-0.0).value()));
}

// The seven inserted values collapse to four keys: the two zeros, the two NaNs, the repeated 1.5,
// and -inf.
TEST(KeyF64Test, HashAgreesWithEquality) {
  const std::hash<KeyF64> hash;
  EXPECT_EQ(hash(key_f64(-0.0)), hash(key_f64(0.0)));
  EXPECT_EQ(hash(key_f64(kNaN)), hash(key_f64(-kNaN)));
  std::unordered_set<KeyF64> set;
  for (double v : {0.0, -0.0, kNaN, -kNaN, 1.5, 1.5, -kInf}) set.insert(key_f64(v));
  EXPECT_EQ(set.size(), 4u);
}

// Subnormals (5e-324) and both infinities take their numeric place, and NaN ranks above even +inf.
TEST(KeyF64Test, TotalOrderPutsNaNAboveEveryNumber) {
  const std::vector<double> ascending = {-kInf, -1e308, -1.0, -5e-324, 0.0, 5e-324,
                                         1.0,   1e308,  kInf};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(key_f64(ascending[i]), key_f64(ascending[i + 1])) << i;
    EXPECT_TRUE(f64_less(ascending[i], ascending[i + 1])) << i;
    EXPECT_LT(key_f64(ascending[i]), key_f64(kNaN)) << i;
  }
  // f64_less never holds between two NaNs or between the two zeros, so each pair is equivalent
  // under it and the sort below stays well defined.
  EXPECT_FALSE(f64_less(kNaN, kNaN));
  EXPECT_FALSE(f64_less(-0.0, 0.0));
  EXPECT_FALSE(f64_less(0.0, -0.0));

  // A stable sort under it completes, puts NaNs last and keeps -0.0 and 0.0 in input order.
  std::vector<double> xs = {3.0, kNaN, 0.0, -kInf, -0.0, kNaN, -2.0};
  std::stable_sort(xs.begin(), xs.end(), f64_less);
  EXPECT_EQ(xs[0], -kInf);
  EXPECT_EQ(xs[1], -2.0);
  EXPECT_FALSE(std::signbit(xs[2]));
  EXPECT_TRUE(std::signbit(xs[3]));
  EXPECT_EQ(xs[4], 3.0);
  EXPECT_TRUE(std::isnan(xs[5]) && std::isnan(xs[6]));
}

// Unlike key_f64, BBoxKey compares raw bits: +0.0 and -0.0 differ, one NaN pattern equals itself,
// and a sign-flipped NaN is a different key.
TEST(BBoxKeyTest, RawBitsTellZerosAndNaNsApart) {
  const BBox box{1, 2, 3, 4};
  EXPECT_EQ(BBoxKey::of(box), BBoxKey::of(BBox{1, 2, 3, 4}));
  EXPECT_NE(BBoxKey::of(BBox{0.0, 2, 3, 4}), BBoxKey::of(BBox{-0.0, 2, 3, 4}));
  EXPECT_NE(BBoxKey::of(BBox{1, 2, 3, 0.0}), BBoxKey::of(BBox{1, 2, 3, -0.0}));
  EXPECT_EQ(BBoxKey::of(BBox{kNaN, 2, 3, 4}), BBoxKey::of(BBox{kNaN, 2, 3, 4}));
  EXPECT_NE(BBoxKey::of(BBox{kNaN, 2, 3, 4}), BBoxKey::of(BBox{-kNaN, 2, 3, 4}));
  // Each coordinate has its own place in the key.
  EXPECT_NE(BBoxKey::of(BBox{1, 2, 3, 4}), BBoxKey::of(BBox{2, 1, 3, 4}));

  // Four assignments give three entries: the box built from 1, 2, 3, 4 has the same key as `box`,
  // so its value 4 replaces 1, while the +0.0 and -0.0 boxes stay apart.
  std::unordered_map<BBoxKey, int> map;
  map[BBoxKey::of(box)] = 1;
  map[BBoxKey::of(BBox{-0.0, 0, 0, 0})] = 2;
  map[BBoxKey::of(BBox{0.0, 0, 0, 0})] = 3;
  map[BBoxKey::of(BBox{1, 2, 3, 4})] = 4;
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at(BBoxKey::of(box)), 4);
  EXPECT_EQ(std::hash<BBoxKey>{}(BBoxKey::of(box)), std::hash<BBoxKey>{}(BBoxKey::of(box)));
}

// overlap is the expected bbox_overlap result, and strict is the expected bbox_overlap_strict
// result for a, b.
struct OverlapCase {
  const char* name;
  BBox a;
  BBox b;
  std::optional<BBox> overlap;
  bool strict;
};

// A shared side or a hairline yields a zero-width box that is not a strict overlap, but a shared
// corner or a point box yields no box at all. One NaN coordinate gives way to the other box's
// value, and NaN on both sides yields nothing.
TEST(BBoxOverlapTest, TableOfCases) {
  const OverlapCase cases[] = {
      {"shared side", {0, 0, 1, 1}, {1, 0, 2, 1}, BBox{1, 0, 1, 1}, false},
      {"shared corner", {0, 0, 1, 1}, {1, 1, 2, 2}, std::nullopt, false},
      {"area", {0, 0, 2, 2}, {1, 1, 3, 3}, BBox{1, 1, 2, 2}, true},
      {"apart", {0, 0, 1, 1}, {2, 2, 3, 3}, std::nullopt, false},
      {"contained", {0, 0, 10, 10}, {2, 3, 4, 5}, BBox{2, 3, 4, 5}, true},
      {"vertical hairline", {5, 0, 5, 10}, {0, 0, 10, 10}, BBox{5, 0, 5, 10}, false},
      {"horizontal hairline", {0, 4, 10, 4}, {0, 0, 10, 10}, BBox{0, 4, 10, 4}, false},
      {"point inside", {5, 5, 5, 5}, {0, 0, 10, 10}, std::nullopt, false},
      {"inverted", {2, 2, 1, 1}, {0, 0, 10, 10}, std::nullopt, false},
      {"one NaN is ignored", {kNaN, 0, 1, 1}, {0, 0, 2, 2}, BBox{0, 0, 1, 1}, true},
      {"NaN on both sides", {kNaN, 0, 1, 1}, {kNaN, 0, 2, 2}, std::nullopt, false},
      {"infinite plane", {-kInf, -kInf, kInf, kInf}, {1, 2, 3, 4}, BBox{1, 2, 3, 4}, true},
  };
  // bbox_overlap is checked in both argument orders, so it must be symmetric; the strict test is
  // checked only as given.
  for (const OverlapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bbox_overlap(c.a, c.b), c.overlap);
    EXPECT_EQ(bbox_overlap(c.b, c.a), c.overlap);
    EXPECT_EQ(bbox_overlap_strict(c.a, c.b), c.strict);
  }
}

}  // namespace
}  // namespace veltrin::table
