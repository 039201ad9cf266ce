// One-dimensional clustering: chaining, the inclusive double-precision bound, zero and negative
// tolerances, repeats, NaN, cluster ids, group order, and the box of a list of words.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/layout/table/cluster.hpp"

namespace veltrin::table {
namespace {

// Quiet NaN, used both as a value to cluster and as a tolerance; the cases below expect NaN values
// after every number and a NaN tolerance to join nothing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Clusters = std::vector<std::vector<double>>;

// Exact comparison in which a NaN matches a NaN and -0.0 differs from 0.0.
bool same_value(double a, double b) {
  // Any NaN matches any NaN, whatever its sign or payload bits, so that test comes before the bit
  // comparison; the bit comparison then tells -0.0 from 0.0, which == would call equal.
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Renders clusters for failure messages; only zeros with the sign bit set get the (-) mark, since
// other negatives already print their sign.
std::string show(const Clusters& clusters) {
  std::string out;
  for (const auto& c : clusters) {
    out += "[";
    for (double v : c) out += std::to_string(v) + (std::signbit(v) && v == 0 ? "(-)" : "") + " ";
    out += "]";
  }
  return out;
}

// Cluster order and the order within each cluster both count, so the same values grouped in
// another order fail.
bool same_clusters(const Clusters& a, const Clusters& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (std::size_t j = 0; j < a[i].size(); ++j) {
      if (!same_value(a[i][j], b[i][j])) return false;
    }
  }
  return true;
}

struct ListCase {
  const char* name;
  std::vector<double> xs;
  double tolerance;
  Clusters expected;
};

// The cases fix the rules of cluster_list: values are sorted, NaN last, and each joins the
// previous value's cluster when within tolerance of it, so a chain may span more than the
// tolerance (0.0 to 2.4 under 1.0). A tolerance of 0, -0.0, below zero or NaN gives one cluster
// per value, equal values included, while 1e-300 already joins them.
TEST(ClusterListTest, TableOfCases) {
  const ListCase cases[] = {
      {"empty", {}, 1.0, {}},
      {"one value, negative tolerance", {5.0}, -3.0, {{5.0}}},
      {"one value, NaN tolerance", {5.0}, kNaN, {{5.0}}},
      {"chain longer than the tolerance", {0.0, 0.8, 1.6, 2.4}, 1.0, {{0.0, 0.8, 1.6, 2.4}}},
      {"inclusive bound", {0.0, 1.0}, 1.0, {{0.0, 1.0}}},
      {"gap beyond the tolerance", {0.0, 1.5}, 1.0, {{0.0}, {1.5}}},
      // 0.1 + 0.2 is 0.30000000000000004, so 0.3 is within reach.
      {"0.1 + 0.2 reaches 0.3", {0.1, 0.3}, 0.2, {{0.1, 0.3}}},
      // 0.7 + 0.1 is 0.7999999999999999, so 0.8 is not.
      {"0.7 + 0.1 misses 0.8", {0.7, 0.8}, 0.1, {{0.7}, {0.8}}},
      {"values are sorted first", {3.0, 1.0, 2.0, 10.0}, 1.0, {{1.0, 2.0, 3.0}, {10.0}}},
      {"tolerance 0 splits equal values", {2.0, 1.0, 2.0}, 0.0, {{1.0}, {2.0}, {2.0}}},
      {"tolerance -0 splits equal values", {1.0, 1.0}, -0.0, {{1.0}, {1.0}}},
      {"a tiny tolerance joins equal values", {1.0, 1.0}, 1e-300, {{1.0, 1.0}}},
      {"negative tolerance", {1.0, 1.0, 2.0}, -1.0, {{1.0}, {1.0}, {2.0}}},
      {"NaN tolerance", {1.0, 1.0}, kNaN, {{1.0}, {1.0}}},
      {"NaN stands alone, last", {kNaN, 1.5, 1.0, kNaN}, 1.0, {{1.0, 1.5}, {kNaN}, {kNaN}}},
      {"infinities chain with themselves", {kInf, -kInf, kInf}, 1.0, {{-kInf}, {kInf, kInf}}},
      {"-0.0 and 0.0 keep input order", {0.0, -0.0}, 0.5, {{0.0, -0.0}}},
  };
  for (const ListCase& c : cases) {
    const Clusters got = cluster_list(c.xs, c.tolerance);
    EXPECT_TRUE(same_clusters(got, c.expected)) << c.name << ": " << show(got);
  }
}

// Ids number the clusters in ascending value order from 0, and every value of a chained cluster
// shares its id: 1.6 reaches 0.0 through 0.8 and gets 0, while 9.0 starts cluster 1.
TEST(MakeClusterDictTest, IdsFollowValueOrder) {
  EXPECT_TRUE(make_cluster_dict({}, 1.0).empty());
  // A lone value gets id 0 even under tolerances that join nothing.
  for (double tolerance : {1.0, 0.0, -1.0, kNaN}) {
    const ClusterMap one = make_cluster_dict({7.0}, tolerance);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.at(key_f64(7.0)), 0u);
  }

  const ClusterMap map = make_cluster_dict({10.0, 0.0, 5.0}, 1.0);
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at(key_f64(0.0)), 0u);
  EXPECT_EQ(map.at(key_f64(5.0)), 1u);
  EXPECT_EQ(map.at(key_f64(10.0)), 2u);

  const ClusterMap chained = make_cluster_dict({0.0, 0.8, 1.6, 9.0}, 1.0);
  EXPECT_EQ(chained.at(key_f64(1.6)), 0u);
  EXPECT_EQ(chained.at(key_f64(9.0)), 1u);
}

TEST(MakeClusterDictTest, RepeatsAreClusteredOnce) {
  // Without dropping repeats, tolerance 0 would give the second 1.0 an id of its own and 2.0
  // the id 2.
  const ClusterMap map = make_cluster_dict({1.0, 2.0, 1.0}, 0.0);
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at(key_f64(1.0)), 0u);
  EXPECT_EQ(map.at(key_f64(2.0)), 1u);

  // -0.0 and 0.0 count as one repeat here: the map holds two keys, and the zero is found by -0.0
  // with id 0.
  const ClusterMap zeros = make_cluster_dict({0.0, -0.0, 3.0}, 0.0);
  ASSERT_EQ(zeros.size(), 2u);
  EXPECT_EQ(zeros.at(key_f64(-0.0)), 0u);
  EXPECT_EQ(zeros.at(key_f64(3.0)), 1u);

  // Two equal infinities differ by NaN and are both kept; they chain into one cluster.
  const ClusterMap infinities = make_cluster_dict({kInf, 1.0, kInf}, 1.0);
  EXPECT_EQ(infinities.at(key_f64(1.0)), 0u);
  EXPECT_EQ(infinities.at(key_f64(kInf)), 1u);
  // Under tolerance 0 each infinity is a cluster of its own, and the later one's id stands.
  const ClusterMap apart = make_cluster_dict({kInf, 1.0, kInf}, 0.0);
  EXPECT_EQ(apart.at(key_f64(1.0)), 0u);
  EXPECT_EQ(apart.at(key_f64(kInf)), 2u);
}

TEST(MakeClusterDictTest, AllNaNsShareTheLastNaNCluster) {
  // Sorted: 1.0, NaN, NaN; each NaN opens a cluster (ids 1 and 2) and the later one wins.
  const ClusterMap map = make_cluster_dict({kNaN, 1.0, -kNaN}, 1.0);
  // Only two keys, so both NaNs, -kNaN included, share the one key that kNaN looks up below.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at(key_f64(1.0)), 0u);
  EXPECT_EQ(map.at(key_f64(kNaN)), 2u);
}

// key is the value clustered on; tag identifies the object in the expected groups.
struct Item {
  double key;
  int tag;
};

// Reduces groups to their tags so each case can state its expected groups as plain integers.
std::vector<std::vector<int>> tags(const std::vector<std::vector<Item>>& groups) {
  std::vector<std::vector<int>> out;
  for (const auto& g : groups) {
    out.emplace_back();
    for (const Item& item : g) out.back().push_back(item.tag);
  }
  return out;
}

struct ObjectsCase {
  const char* name;
  std::vector<double> keys;  // object i gets tag i + 1
  double tolerance;
  // When set, groups are runs of consecutive input objects in one cluster rather than whole
  // clusters.
  bool preserve_order;
  std::vector<std::vector<int>> expected;
};

// Without preserve_order, groups come in cluster order with objects in input order inside; with
// it, a run ends whenever the next object falls in another cluster, as in 1.0, 1.5 | 9.0 | 1.2,
// 1.4 under tolerance 1. Objects with equal keys, and all NaN objects, share one group, matching
// the repeat and NaN handling of make_cluster_dict.
TEST(ClusterObjectsTest, TableOfCases) {
  const ObjectsCase cases[] = {
      {"empty", {}, 1.0, false, {}},
      {"tolerance 0", {2.0, 1.0, 2.0}, 0.0, false, {{2}, {1, 3}}},
      {"cluster order, input order within", {1.0, 5.0, 1.0}, 0.0, false, {{1, 3}, {2}}},
      {"preserve_order cuts runs", {1.0, 5.0, 1.0}, 0.0, true, {{1}, {2}, {3}}},
      {"preserve_order keeps neighbours together",
       {1.0, 1.5, 9.0, 1.2, 1.4},
       1.0,
       true,
       {{1, 2}, {3}, {4, 5}}},
      {"chained cluster", {2.4, 0.0, 1.6, 0.8, 5.0}, 1.0, false, {{1, 2, 3, 4}, {5}}},
      {"-0.0 and 0.0 are one group", {-0.0, 0.0}, 0.0, false, {{1, 2}}},
      {"NaN objects come after the numbers, together",
       {kNaN, 1.0, kNaN, 2.0},
       0.5,
       false,
       {{2}, {4}, {1, 3}}},
  };
  for (const ObjectsCase& c : cases) {
    std::vector<Item> items;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      items.push_back({c.keys[i], static_cast<int>(i) + 1});
    }
    const auto groups =
        cluster_objects(items, [](const Item& item) { return item.key; }, c.tolerance,
                        c.preserve_order);
    EXPECT_EQ(tags(groups), c.expected) << c.name;
  }
}

// Groups hold elements of the input's own type: WordObj values come back as values, pointers as
// the same pointers; the word at x0 10 leads because clusters follow value order.
TEST(ClusterObjectsTest, GroupsHoldCopiesOrPointers) {
  const std::vector<WordObj> words = {{.text = "right", .x0 = 50}, {.text = "left", .x0 = 10}};
  const auto copies =
      cluster_objects(words, [](const WordObj& w) { return w.x0; }, 1.0, false);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0][0], words[1]);
  EXPECT_EQ(copies[1][0], words[0]);

  const std::vector<const WordObj*> pointers = {&words[0], &words[1]};
  const auto groups =
      cluster_objects(pointers, [](const WordObj* w) { return w->x0; }, 100.0, false);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], pointers);
}

// The box takes the least x0 and top and the greatest x1 and bottom, skipping NaN: the first two
// words give x0 0, top 2, x1 3, bottom 6. With no words it stays at +inf, +inf, -inf, -inf, so any
// real word would replace each side.
TEST(BBoxFromWordsTest, ExtentIgnoresNaN) {
  const std::vector<WordObj> words = {
      {.x0 = 1, .x1 = 3, .top = 2, .bottom = 4},
      {.x0 = 0, .x1 = 2, .top = 5, .bottom = 6},
      {.x0 = kNaN, .x1 = kNaN, .top = kNaN, .bottom = kNaN},
  };
  EXPECT_EQ(bbox_from_words(words), (BBox{0, 2, 3, 6}));
  EXPECT_EQ(bbox_from_words(std::span<const WordObj>()), (BBox{kInf, kInf, -kInf, -kInf}));
  const std::vector<const WordObj*> pointers = {&words[2], &words[0]};
  EXPECT_EQ(bbox_from_words(pointers), (BBox{1, 2, 3, 4}));
}

}  // namespace
}  // namespace veltrin::table
