/*
 * Tests Plane, an index of items by box. The first non-empty extend of a fresh plane fills a
 * static tree, and later add and extend calls fill a dynamic tree. Ids follow insertion order
 * across both trees. Removal only marks an id dead, so size, seq() and ids stay put while
 * alive_count drops. A query returns live items whose boxes strictly overlap it, static hits
 * before dynamic ones. Touching edges, NaN boxes and inverted queries follow the rules the tests
 * pin down, and a randomized run compares every answer with a brute-force scan.
 */
#include "core/utils/plane.hpp"

#include <gtest/gtest.h>

#include <ranges>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <vector>

// Counts allocations so a test can show that a query allocates nothing.
#include "support/allocation_counter.hpp"

namespace veltrin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The plane reads the box through bbox(). Equality looks only at the tag, so remove(Item{{}, tag})
// finds an item by tag whatever its box.
struct Item {
  Rect box;
  int tag = 0;
  Rect bbox() const { return box; }
  bool operator==(const Item& other) const { return tag == other.tag; }
};

// Keeps the order find returned, so tests can check that static hits come before dynamic ones.
std::vector<int> tags(const std::vector<const Item*>& found) {
  std::vector<int> out;
  for (const Item* item : found) out.push_back(item->tag);
  return out;
}

// Wide enough to strictly overlap every finite box these tests build.
const Rect kEverything{-1e9, -1e9, 1e9, 1e9};

TEST(Plane, TouchingIsNotOverlapping) {
  // The same item, once in the static tree and once in the dynamic one.
  Plane<Item> static_plane;
  static_plane.extend(std::vector<Item>{{{10, 10, 20, 20}, 1}});
  Plane<Item> dynamic_plane;
  dynamic_plane.add({{10, 10, 20, 20}, 1});
  for (const Plane<Item>* plane : {&static_plane, &dynamic_plane}) {
    // Each query shares only an edge, a corner, or part of an edge with the item's box
    // [10,20]x[10,20]. Strict overlap rejects all of them, while the queries below overlapping by
    // 0.001 are found.
    const Rect touching[] = {{20, 20, 30, 30}, {0, 0, 10, 10},   {20, 0, 30, 30},
                             {0, 20, 30, 30},  {-5, 12, 10, 15}, {12, 0, 15, 10}};
    for (const Rect& q : touching) EXPECT_TRUE(plane->find(q).empty()) << q.x0 << "," << q.y0;
    EXPECT_EQ(tags(plane->find({19, 19, 30, 30})), std::vector<int>{1});
    EXPECT_EQ(tags(plane->find({19.999, 0, 30, 10.001})), std::vector<int>{1});
    EXPECT_EQ(tags(plane->find({12, 12, 13, 13})), std::vector<int>{1});  // inside
  }
}

TEST(Plane, ExtendFromALazyViewOfItself) {
  // Appending must not move the items the view is still reading (the sanitizer build catches it).
  Plane<Item> plane;
  std::vector<Item> first;
  for (int i = 0; i < 100; ++i) first.push_back({{double(i), 0, double(i) + 1, 1}, i});
  plane.extend(std::move(first));
  // take_while yields tags 0 to 49 and stops at tag 50, so exactly 50 copies are appended after
  // the 100 originals.
  plane.extend(plane.seq() | std::views::take_while([](const Item& item) { return item.tag < 50; }));
  EXPECT_EQ(plane.seq().size(), 150u);
  EXPECT_EQ(plane.seq().back().tag, 49);
}

// Ids 0 to 2 are static and id 3 is dynamic. The query [1.5,2.5] overlaps id 1 at [2,3] and id 3
// at [1,2] but not id 0 at [0,1], and the static id comes first.
TEST(Plane, StaticHitsComeFirstThenDynamic) {
  Plane<Item> plane(Rect{0, 0, 100, 100}, 50);
  plane.extend(std::vector<Item>{{{0, 0, 1, 1}, 0}, {{2, 2, 3, 3}, 1}, {{4, 4, 5, 5}, 2}});
  plane.add({{1, 1, 2, 2}, 3});
  EXPECT_EQ(plane.static_count(), 3u);
  EXPECT_EQ(tags(plane.find(kEverything)), (std::vector<int>{0, 1, 2, 3}));
  const auto with_ids = plane.find_with_indices({1.5, 1.5, 2.5, 2.5});
  ASSERT_EQ(with_ids.size(), 2u);
  EXPECT_EQ(with_ids[0].first, 1u);
  EXPECT_EQ(with_ids[0].second->tag, 1);
  EXPECT_EQ(with_ids[1].first, 3u);
}

// An add before any extend uses up the static tree, so later batches go to the dynamic one. An
// empty extend does not, so the next non-empty batch still becomes static.
TEST(Plane, OnlyTheFirstBatchOfAFreshPlaneIsStatic) {
  Plane<Item> after_add;
  after_add.add({{0, 0, 1, 1}, 0});
  after_add.extend(std::vector<Item>{{{0, 0, 1, 1}, 1}, {{0, 0, 1, 1}, 2}});
  EXPECT_EQ(after_add.static_count(), 0u);
  EXPECT_EQ(tags(after_add.find(kEverything)).size(), 3u);

  Plane<Item> after_empty;
  after_empty.extend(std::vector<Item>{});
  EXPECT_EQ(after_empty.static_count(), 0u);
  const std::vector<Item> batch = {{{0, 0, 1, 1}, 0}, {{5, 5, 6, 6}, 1}};
  after_empty.extend(batch);  // copied from a const range
  EXPECT_EQ(after_empty.static_count(), 2u);
  after_empty.extend(batch);  // a second batch goes to the dynamic tree
  EXPECT_EQ(after_empty.static_count(), 2u);
  EXPECT_EQ(after_empty.size(), 4u);
  // Tag 1 appears once in each tree: the static copy is returned first, then the dynamic one.
  EXPECT_EQ(tags(after_empty.find({4, 4, 7, 7})), (std::vector<int>{1, 1}));
}

// remove(item) kills the lowest live id equal to the item and returns false when none is live.
// remove_by_id answers true for any id below size(), dead or not.
TEST(Plane, RemovalMarksDeadAndCountsOnce) {
  Plane<Item> plane;
  plane.extend(std::vector<Item>{{{0, 0, 2, 2}, 0}, {{1, 1, 3, 3}, 1}});
  plane.add({{1, 1, 3, 3}, 2});
  plane.add({{1, 1, 3, 3}, 2});  // equal items: remove takes the lowest live id first
  EXPECT_EQ(plane.alive_count(), 4u);

  EXPECT_TRUE(plane.remove(Item{{}, 0}));  // a static item stays in its tree, filtered out
  EXPECT_FALSE(plane.remove(Item{{}, 0}));
  EXPECT_EQ(plane.alive_count(), 3u);
  EXPECT_EQ(tags(plane.find(kEverything)), (std::vector<int>{1, 2, 2}));

  // Tag 2 sits at ids 2 and 3; this call kills id 2, as the next two checks show.
  EXPECT_TRUE(plane.remove(Item{{}, 2}));
  EXPECT_FALSE(plane.is_alive(2));
  EXPECT_TRUE(plane.is_alive(3));
  EXPECT_TRUE(plane.remove(Item{{}, 2}));
  EXPECT_FALSE(plane.remove(Item{{}, 2}));
  EXPECT_EQ(plane.alive_count(), 1u);

  // Removing a removed id again answers true but must not count it twice.
  EXPECT_TRUE(plane.remove_by_id(1));
  EXPECT_TRUE(plane.remove_by_id(1));
  EXPECT_TRUE(plane.remove_by_id(2));
  EXPECT_EQ(plane.alive_count(), 0u);
  // Id 4 equals size(), so it is out of range and refused.
  EXPECT_FALSE(plane.remove_by_id(4));
  EXPECT_TRUE(plane.find(kEverything).empty());
  EXPECT_EQ(plane.size(), 4u);  // removed items keep their slots and ids
  EXPECT_EQ(plane.seq()[3].tag, 2);
}

// The predicate runs on live, strictly overlapping items until one returns true. With boxes [i,
// i+1], the query from 5.5 to 55.5 reaches tags 5 to 55, minus removed 10 and 50. Target 7 is
// static and 45 dynamic. The cap of 58 (60 items less 2 removed) shows no item is visited twice
// before the stop.
TEST(Plane, AnyWithIndicesStopsAtTheFirstTrue) {
  Plane<Item> plane;
  std::vector<Item> grid;
  for (int i = 0; i < 40; ++i) grid.push_back({{double(i), 0, i + 1.0, 1}, i});
  plane.extend(std::move(grid));
  for (int i = 40; i < 60; ++i) plane.add({{double(i), 0, i + 1.0, 1}, i});
  plane.remove(Item{{}, 10});
  plane.remove(Item{{}, 50});

  std::multiset<int> visited;
  EXPECT_FALSE(plane.any_with_indices({5.5, 0.5, 55.5, 0.6}, [&](const Item& item) {
    visited.insert(item.tag);
    return false;
  }));
  std::multiset<int> expected;
  for (int i = 5; i <= 55; ++i) {
    if (i != 10 && i != 50) expected.insert(i);
  }
  EXPECT_EQ(visited, expected);  // each strictly overlapping live item once

  for (const int target : {7, 45}) {
    int calls = 0;
    int seen = -1;
    EXPECT_TRUE(plane.any_with_indices({0, 0, 60, 1}, [&](const Item& item) {
      ++calls;
      seen = item.tag;
      return item.tag == target;
    }));
    EXPECT_EQ(seen, target);
    int calls_after = 0;
    plane.any_with_indices({0, 0, 60, 1}, [&](const Item&) { return ++calls_after > 0; });
    EXPECT_EQ(calls_after, 1);
    EXPECT_LE(calls, 58);
  }
}

// 5000 static boxes on a 70-wide grid plus 500 dynamic ones along a diagonal. The allocation count
// must be the same after 200 queries as before. The hits check makes sure the queries really
// walked into both trees.
TEST(Plane, AnyWithIndicesDoesNotAllocate) {
  Plane<Item> plane;
  std::vector<Item> batch;
  for (int i = 0; i < 5000; ++i) {
    const double x = i % 70;
    const double y = i / 70;
    batch.push_back({{x, y, x + 1.5, y + 1.5}, i});
  }
  plane.extend(std::move(batch));
  for (int i = 0; i < 500; ++i) plane.add({{i * 0.1, i * 0.1, i * 0.1 + 2, i * 0.1 + 2}, i});
  int hits = 0;
  const std::size_t before = testing::allocations();
  for (int q = 0; q < 200; ++q) {
    const double x = q % 60;
    const double y = q % 50;
    plane.any_with_indices({x, y, x + 3, y + 3}, [&](const Item&) {
      ++hits;
      return false;
    });
  }
  EXPECT_EQ(testing::allocations(), before);
  EXPECT_GT(hits, 0);
}

TEST(Plane, QueriesAreNotNormalised) {
  // An inverted query only finds items that reach over its whole inverted span.
  for (bool use_static : {true, false}) {
    Plane<Item> plane;
    std::vector<Item> items = {{{2, 2, 8, 8}, 0}, {{-5, -5, 15, 15}, 1}};
    if (use_static) {
      plane.extend(std::move(items));
    } else {
      for (Item& item : items) plane.add(item);
    }
    // Only item 1, spanning -5 to 15, covers 0 to 10 on both axes; item 0, spanning 2 to 8, does
    // not.
    EXPECT_EQ(tags(plane.find({10, 10, 0, 0})), std::vector<int>{1});
    int calls = 0;
    plane.any_with_indices({10, 10, 0, 0}, [&](const Item&) { return ++calls > 5; });
    EXPECT_EQ(calls, 1);
  }
}

// Tags 0 and 2 have NaN coordinates, so 40 items give 38 hits, and the lowest hit is tag 1. A NaN
// coordinate in the query finds nothing. NaN items still count as alive and can be removed by tag,
// taking the count from 40 to 39.
TEST(Plane, NaNBoxesAreNeverFoundAndHideNothing) {
  for (bool use_static : {true, false}) {
    Plane<Item> plane;
    std::vector<Item> items = {
        {{kNaN, 0, 1, 1}, 0}, {{0, 0, 1, 1}, 1}, {{kNaN, kNaN, kNaN, kNaN}, 2}};
    for (int i = 3; i < 40; ++i) items.push_back({{double(i), 0, i + 1.0, 1}, i});
    if (use_static) {
      plane.extend(std::move(items));
    } else {
      for (Item& item : items) plane.add(item);
    }
    std::vector<int> found = tags(plane.find(kEverything));
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found.size(), 38u);
    EXPECT_EQ(found.front(), 1);
    EXPECT_TRUE(plane.find({kNaN, 0, 100, 100}).empty());
    EXPECT_TRUE(plane.remove(Item{{}, 0}));
    EXPECT_EQ(plane.alive_count(), 39u);
  }
}

// Batches that give the Hilbert sort nothing to go on (all centres equal), or extents with
// infinities and huge spreads, still index every item.
TEST(Plane, DegenerateBatchesIndexEveryItem) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Batch {
    const char* name;
    // A captureless lambda converts to this plain function pointer.
    Rect (*box)(int i);
    Rect query;
    std::size_t expected;
  };
  // Expected counts: one column overlaps rows 99 through 200, giving 102. Infinite: only the 1500
  // odd rows reach x from 1e308 on. Huge spread: only box 0, [0, 1e-300], lies under the query's x
  // range. The predicate never returns true, so any_with_indices must visit exactly that many.
  const Batch batches[] = {
      {"identical", [](int) { return Rect{1, 1, 2, 2}; }, {1.5, 1.5, 1.6, 1.6}, 3000},
      {"one column", [](int i) { return Rect{0, double(i), 1, i + 1.0}; }, {0, 99.5, 1, 200.5},
       102},
      {"infinite",
       [](int i) { return i % 2 ? Rect{-kInf, double(i), kInf, i + 1.0} : Rect{0, 0, 1, 1}; },
       {1e308, 0, kInf, 3000}, 1500},
      {"huge spread", [](int i) { return Rect{i * 1e300, 0, i * 1e300 + 1e-300, 1}; },
       {-1, 0, 1e-300, 1}, 1},
  };
  for (const Batch& b : batches) {
    std::vector<Item> items;
    for (int i = 0; i < 3000; ++i) items.push_back({b.box(i), i});
    Plane<Item> plane;
    plane.extend(std::move(items));
    EXPECT_EQ(plane.find(b.query).size(), b.expected) << b.name;
    std::size_t calls = 0;
    plane.any_with_indices(b.query, [&](const Item&) { return ++calls == 0; });
    EXPECT_EQ(calls, b.expected) << b.name;
  }
}

// Random boxes on a coarse grid, so touching edges and equal coordinates are common; inverted
// and degenerate boxes included. Every answer is checked against a brute-force scan.
TEST(Plane, AgreesWithBruteForce) {
  std::mt19937_64 rng(20240611);
  // Integer coordinates 0 to 100 and sizes 0 to 11 make shared edges and zero-width boxes common.
  // One box in 25 has an axis swapped, giving an inverted box.
  auto coord = [&] { return static_cast<double>(rng() % 101); };
  auto random_box = [&] {
    const double x = coord(), y = coord();
    const double w = static_cast<double>(rng() % 12), h = static_cast<double>(rng() % 12);
    Rect r{x, y, x + w, y + h};
    if (rng() % 25 == 0) std::swap(r.x0, r.x1);
    if (rng() % 25 == 0) std::swap(r.y0, r.y1);
    return r;
  };

  for (const std::size_t initial : {0u, 1u, 15u, 16u, 17u, 257u, 3000u}) {
    Plane<Item> plane;
    std::vector<Item> mirror;
    // mirror and alive are indexed by plane id; tags equal ids because both come from next_tag in
    // insertion order.
    std::vector<bool> alive;
    int next_tag = 0;
    auto append_mirror = [&](const Item& item) {
      mirror.push_back(item);
      alive.push_back(true);
    };

    std::vector<Item> batch;
    for (std::size_t i = 0; i < initial; ++i) batch.push_back({random_box(), next_tag++});
    for (const Item& item : batch) append_mirror(item);
    plane.extend(std::move(batch));
    ASSERT_EQ(plane.static_count(), initial);

    // Expected ids come out ascending from the scan. find_with_indices must pair each id with the
    // matching item, put static ids (below initial) first, and give the same set. any_with_indices
    // must visit each expected item exactly once, and return true when the predicate picks one at
    // random.
    auto check = [&](const Rect& q) {
      std::vector<std::size_t> expected;
      for (std::size_t id = 0; id < mirror.size(); ++id) {
        if (alive[id] && strictly_overlaps(q, mirror[id].box)) expected.push_back(id);
      }
      const auto found = plane.find_with_indices(q);
      std::vector<std::size_t> got;
      for (const auto& [id, item] : found) {
        EXPECT_EQ(item->tag, mirror[id].tag);
        got.push_back(id);
      }
      // Static hits precede dynamic ones.
      EXPECT_TRUE(std::is_partitioned(got.begin(), got.end(),
                                      [&](std::size_t id) { return id < initial; }));
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, expected);

      std::set<std::size_t> visited;
      const bool none = !plane.any_with_indices(q, [&](const Item& item) {
        EXPECT_TRUE(visited.insert(static_cast<std::size_t>(item.tag)).second);
        return false;
      });
      EXPECT_TRUE(none);
      EXPECT_EQ(std::vector<std::size_t>(visited.begin(), visited.end()), expected);
      if (!expected.empty()) {
        const int target = mirror[expected[rng() % expected.size()]].tag;
        EXPECT_TRUE(
            plane.any_with_indices(q, [&](const Item& item) { return item.tag == target; }));
      }
    };

    // Every round grows the dynamic tree by 150 adds and a 100-item extend. The plane is no longer
    // fresh, so the extend stays out of the static tree even when initial is 0. Then up to 120
    // removals follow. An id may repeat, so remove(item) must match alive[id], while remove_by_id
    // answers true either way.
    for (int round = 0; round < 6; ++round) {
      for (int i = 0; i < 150; ++i) {
        const Item item{random_box(), next_tag++};
        append_mirror(item);
        plane.add(item);
      }
      std::vector<Item> more;
      for (int i = 0; i < 100; ++i) more.push_back({random_box(), next_tag++});
      for (const Item& item : more) append_mirror(item);
      plane.extend(std::move(more));
      for (int i = 0; i < 120 && !mirror.empty(); ++i) {
        const std::size_t id = rng() % mirror.size();
        if (rng() % 2 == 0) {
          EXPECT_EQ(plane.remove(mirror[id]), static_cast<bool>(alive[id]));
        } else {
          EXPECT_TRUE(plane.remove_by_id(id));
        }
        alive[id] = false;
      }
      // Repeated removals must not be counted twice, so the plane's count equals the mirror's live
      // count.
      ASSERT_EQ(plane.alive_count(),
                static_cast<std::size_t>(std::count(alive.begin(), alive.end(), true)));
      for (int q = 0; q < 120; ++q) check(random_box());
      check(kEverything);
    }
  }
}

}  // namespace
}  // namespace veltrin
