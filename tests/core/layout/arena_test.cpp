// The page arena: string keys, colour ids, lookups that refuse foreign keys, the bump region and
// its reuse, and what a long run of pages leaves behind.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// From the sanitizer runtime (g++ ships no header declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "core/arena/bump.hpp"
#include "core/arena/bump_list.hpp"
#include "core/layout/arena.hpp"
#include "core/layout/arena_records.hpp"
#include "core/layout/materialize.hpp"

// The live heap, counted exactly: by the sanitizer's allocator when there is one, else through
// operator new. (glibc's mallinfo2 counts chunks parked in its per-thread cache as in use, so
// it drifts by a few chunks while the cache fills, whatever the program does.)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
namespace {
std::int64_t live_heap_bytes() {
  return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
}
}  // namespace
#else
// The counting operator new hands out malloc'ed memory and its delete frees it; g++ cannot see
// that they pair up once they are inlined into new-expressions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<std::int64_t> g_new_live_bytes{0};
std::int64_t live_heap_bytes() { return g_new_live_bytes.load(std::memory_order_relaxed); }
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  g_new_live_bytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)),
                             std::memory_order_relaxed);
  return p;
}

void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  g_new_live_bytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)),
                             std::memory_order_relaxed);
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
#endif

namespace veltrin {
namespace {

TEST(PageArenaStrings, KeysFollowFirstAppearanceAndRestartAfterReset) {
  PageArena arena;
  const StrKey a = arena.intern("alpha");
  const StrKey b = arena.intern("beta");
  EXPECT_EQ(std::to_underlying(a), 1u);
  EXPECT_EQ(std::to_underlying(b), 2u);
  EXPECT_EQ(arena.intern("alpha"), a);
  EXPECT_EQ(std::to_underlying(arena.intern("")), 3u);
  EXPECT_EQ(arena.resolve(a), "alpha");
  EXPECT_EQ(arena.resolve(StrKey{3}), "");

  // A view stays valid while the page goes on interning.
  const std::string_view view = arena.resolve(b);
  for (int i = 0; i < 20000; ++i) arena.intern("text number " + std::to_string(i));
  EXPECT_EQ(arena.resolve(b).data(), view.data());
  EXPECT_EQ(arena.resolve(b), "beta");

  arena.reset();
  EXPECT_EQ(std::to_underlying(arena.intern("beta")), 1u);
  EXPECT_EQ(arena.resolve(StrKey{1}), "beta");
  ArenaContext ctx = arena.context();
  EXPECT_EQ(std::to_underlying(ctx.intern("gamma")), 2u);
  EXPECT_EQ(ctx.intern("beta"), StrKey{1});
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

TEST(PageArenaColors, IdsFollowBitPatterns) {
  PageArena arena;
  ArenaContext ctx = arena.context();
  const double quiet_nan = std::numeric_limits<double>::quiet_NaN();
  const double other_nan = std::bit_cast<double>(bits(quiet_nan) | 1);
  struct Case {
    std::vector<double> components;
    std::size_t want;
  };
  const std::vector<Case> cases = {
      {{0.0}, 0},
      {{-0.0}, 1},  // not the colour of 0.0
      {{0.5, 0.5, 0.5}, 2},
      {{0.5, 0.5, 0.5}, 2},
      {{}, 3},
      {{0.0, 0.0}, 4},
      {{quiet_nan}, 5},
      {{quiet_nan}, 5},
      {{other_nan}, 6},
      {{0.0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::to_underlying(ctx.intern_color(c.components)), c.want);
  }
  EXPECT_TRUE(arena.color(ColorId{3}).empty());
  ASSERT_EQ(ctx.color(ColorId{1}).size(), 1u);
  EXPECT_EQ(bits(ctx.color(ColorId{1})[0]), bits(-0.0));
  EXPECT_EQ(bits(arena.color(ColorId{6})[0]), bits(other_nan));

  arena.reset();
  EXPECT_EQ(std::to_underlying(ctx.intern_color(std::vector<double>{-0.0})), 0u);
  EXPECT_EQ(std::to_underlying(ctx.intern_color(std::vector<double>{0.0})), 1u);
}

// Both lookups answer the same through the one interface the table finder holds.
std::string describe(const ArenaLookup& lookup, StrKey key, ColorId id) {
  std::string out(lookup.resolve(key));
  for (double c : lookup.color(id)) out += "," + std::to_string(c);
  return out;
}

TEST(PageArenaLookup, ArenaAndContextAnswerAlike) {
  PageArena arena;
  ArenaContext ctx = arena.context();
  const StrKey key = ctx.intern("DeviceRGB");
  const ColorId id = ctx.intern_color(std::vector<double>{1, 0.5, 0});
  EXPECT_EQ(describe(arena, key, id), "DeviceRGB,1.000000,0.500000,0.000000");
  EXPECT_EQ(describe(ctx, key, id), describe(arena, key, id));
}

TEST(PageArenaLookupDeathTest, ForeignKeysAndIdsStopTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PageArena arena;
  arena.intern("one");
  arena.context().intern_color(std::vector<double>{0.25});
  EXPECT_DEATH(arena.resolve(StrKey{0}), "string key 0 out of range");
  EXPECT_DEATH(arena.resolve(StrKey{2}), "string key 2 out of range");
  EXPECT_DEATH(arena.color(ColorId{1}), "colour id 1 out of range");
  EXPECT_DEATH(arena.context().color(ColorId{std::numeric_limits<std::size_t>::max()}),
               "out of range");
  arena.reset();
  // Keys and ids of the page before the reset are gone.
  EXPECT_DEATH(arena.resolve(StrKey{1}), "string key 1 out of range");
  EXPECT_DEATH(arena.context().color(ColorId{0}), "colour id 0 out of range");
}

TEST(BumpRegionReuse, ResetKeepsTheLastBlock) {
  BumpRegion region;
  const std::size_t first = BumpRegion::kFirstBlock;
  EXPECT_EQ(region.reserved_bytes(), 0u);
  // 100,000 bytes: more than the first two blocks hold, so sizes double twice.
  for (int i = 0; i < 100; ++i) region.allocate(1000, 8);
  EXPECT_EQ(region.block_count(), 3u);
  EXPECT_EQ(region.reserved_bytes(), first + 2 * first + 4 * first);
  region.reset();
  EXPECT_EQ(region.block_count(), 1u);
  EXPECT_EQ(region.reserved_bytes(), 4 * first);
  EXPECT_EQ(region.used_bytes(), 0u);
  // The kept block serves a round that fits in it without growing, from its start.
  for (int i = 0; i < 60; ++i) {
    auto* p = static_cast<std::byte*>(region.allocate(1000, 16));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
  }
  EXPECT_EQ(region.block_count(), 1u);
  EXPECT_EQ(region.reserved_bytes(), 4 * first);
  // A request larger than any growth step gets a block of its own size.
  region.allocate(BumpRegion::kMaxGrowthBlock * 2, 8);
  EXPECT_EQ(region.reserved_bytes(), 4 * first + BumpRegion::kMaxGrowthBlock * 2);
  // It leaves the doubling where it was: the next small request starts a block of the next
  // growth size, not one as large as the request before.
  region.allocate(8, 8);
  EXPECT_EQ(region.reserved_bytes(), 4 * first + BumpRegion::kMaxGrowthBlock * 2 + 8 * first);
  region.allocate(BumpRegion::kMaxGrowthBlock * 2, 8);
  region.reset();
  EXPECT_EQ(region.reserved_bytes(), BumpRegion::kMaxGrowthBlock * 2);
}

TEST(BumpRegionReuse, ListsGrowInTheRegionAndMoveOut) {
  BumpRegion region;
  BumpList<std::int64_t> list(region);
  for (std::int64_t i = 0; i < 5000; ++i) list.push_back(i * 3);
  ASSERT_EQ(list.size(), 5000u);
  for (std::int64_t i = 0; i < 5000; ++i) ASSERT_EQ(list[i], i * 3);
  BumpList<std::int64_t> moved = std::move(list);
  EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): moved-from state is empty
  EXPECT_EQ(moved[4999], 4999 * 3);
  const std::vector<std::int64_t> source{7, 8, 9};
  const BumpList<std::int64_t> copy(region, source);
  EXPECT_EQ(std::vector<std::int64_t>(copy.begin(), copy.end()), source);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(BumpRegionReuseDeathTest, ReadingARecordAfterTheResetIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PageArena arena;
  ArenaContext ctx = arena.context();
  ArenaPage page(ctx.bump(), 1, {0, 0, 1, 1}, 0);
  ArenaChar ch;
  ch.size = 12;
  page.add(ch);
  arena.reset();
  auto read = [&] {
    volatile double size = std::get<ArenaChar>(page.items[0]).size;
    (void)size;
  };
  EXPECT_DEATH(read(), "use-after-poison");
}
#endif

// Writes a page as the layout device would: characters with interned texts and colours, paths
// with their dash patterns and segments, images and forms nested three deep.
ArenaPage write_page(ArenaContext& ctx) {
  BumpRegion& bump = ctx.bump();
  ArenaPage page(bump, 1, {0, 0, 612, 792}, 0.0);
  const StrKey font = ctx.intern("Helvetica");
  const StrKey gray = ctx.intern("DeviceGray");
  const ColorId black = ctx.intern_color(std::vector<double>{0.0});
  static const char* const kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "a",
                                       "lazy", "dog", "0123456789 and a longer run of text"};
  for (int i = 0; i < 2000; ++i) {
    ArenaChar ch;
    ch.bbox = {i * 1.0, 700, i + 5.0, 710};
    ch.text = ctx.intern(kWords[i % 10]);
    ch.fontname = font;
    ch.size = 10;
    ch.ncs_name = gray;
    ch.scs_name = gray;
    ch.ncolor = ctx.intern_color(std::vector<double>{(i % 7) / 7.0});
    ch.scolor = black;
    if (i % 3 == 0) ch.tag = ctx.intern("Span");
    page.add(ch);
  }
  for (int i = 0; i < 50; ++i) {
    ArenaLine line;
    line.p0 = {0, i * 1.0};
    line.p1 = {100, i * 1.0};
    line.stroking_color = black;
    line.non_stroking_color = ctx.intern_color(std::vector<double>{0.1, 0.2, 0.3, 0.4});
    BumpList<ArenaPathSegment> path(bump);
    const Point moveto[] = {{0, i * 1.0}};
    const Point lineto[] = {{100, i * 1.0}};
    path.push_back({'m', BumpList<Point>(bump, moveto)});
    path.push_back({'l', BumpList<Point>(bump, lineto)});
    line.original_path = std::move(path);
    const double dashes[] = {3, 2};
    line.dashing_style = ArenaDashing{BumpList<double>(bump, dashes), 0.5};
    page.add(std::move(line));
  }
  ArenaItem figure = ArenaFigure{ctx.intern("Fm0"), {0, 0, 10, 10}, {}, BumpList<ArenaItem>(bump)};
  for (int depth = 0; depth < 3; ++depth) {
    ArenaFigure outer{ctx.intern("Fm" + std::to_string(depth + 1)), {0, 0, 20, 20}, {},
                      BumpList<ArenaItem>(bump)};
    ArenaCurve curve;
    const Point pts[] = {{0, 0}, {5, 9}, {10, 0}};
    curve.pts = BumpList<Point>(bump, pts);
    outer.items.push_back(std::move(curve));
    outer.items.push_back(std::move(figure));
    ArenaImage image;
    image.name = ctx.intern("Im0");
    image.colorspace = BumpList<StrKey>(bump);
    image.colorspace.push_back(ctx.intern("DeviceRGB"));
    outer.items.push_back(std::move(image));
    figure = std::move(outer);
  }
  page.add(std::move(figure));
  return page;
}

TEST(PageArenaRetention, AThousandIdenticalPagesHoldWhatTheSecondHeld) {
  constexpr int kPages = 1000;
  PageArena arena;
  std::vector<std::size_t> retained(kPages);
  std::vector<std::int64_t> heap(kPages);
  std::vector<std::size_t> items(kPages);
  for (int i = 0; i < kPages; ++i) {
    arena.reset();
    {
      ArenaContext ctx = arena.context();
      const ArenaPage page = write_page(ctx);
      const LTPage materialized = page.materialize(ctx);
      items[i] = materialized.container.items.size();
    }
    retained[i] = arena.retained_bytes();
    heap[i] = live_heap_bytes();
  }
  EXPECT_EQ(items[kPages - 1], 2051u);
  // The page needs more than the first bump block, so page 1 grows the region.
  EXPECT_GT(retained[0], BumpRegion::kFirstBlock);
  for (int i = 2; i < kPages; ++i) {
    ASSERT_EQ(retained[i], retained[1]) << "page " << i + 1;
    ASSERT_EQ(heap[i], heap[1]) << "page " << i + 1;
  }
}

}  // namespace
}  // namespace veltrin
