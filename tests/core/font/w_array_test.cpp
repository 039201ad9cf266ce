// The W-array reader: ranges, lists, what is skipped, and its bounds.
#include "core/font/w_array.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "core/limits.hpp"
#include "font_dicts.hpp"

namespace veltrin {
namespace {

using namespace veltrin::testing;
using Widths = std::map<std::uint32_t, double>;

// Copies the unordered result into an ordered map so that EXPECT_EQ compares contents, not
// iteration order, and prints failures sorted.
Widths sorted(const std::unordered_map<std::uint32_t, double>& widths) {
  return Widths(widths.begin(), widths.end());
}

TEST(WArray, Cases) {
  struct Case {
    const char* what;
    PDFArray w;
    Widths expect;
  };
  // Two forms are exercised: a number followed by a list gives widths to consecutive CIDs from
  // that number, and three numbers give first CID, last CID and one width. In "list then range", 1
  // [500 600] sets 1 and 2, and 10 12 700 sets 10 to 12. Numbers left pending at the end store
  // nothing, and a list element that is not a number still uses up a CID, so [500 "x" 700] from 3
  // sets 3 and 5.
  const Case cases[] = {
      {"list then range", {integer(1), arr({integer(500), integer(600)}), integer(10),
                           integer(12), integer(700)},
       {{1, 500}, {2, 600}, {10, 700}, {11, 700}, {12, 700}}},
      {"two numbers, then the end", {integer(5), integer(6)}, {}},
      {"a list element that is no number takes a CID",
       {integer(3), arr({integer(500), str("x"), integer(700)})}, {{3, 500}, {5, 700}}},
      {"list with nothing pending", {arr({integer(500)}), integer(1), arr({integer(600)})},
       {{1, 600}}},
      {"list starts at the last pending number", {integer(1), integer(2), arr({integer(500)})},
       {{2, 500}}},
      {"first above last", {integer(5), integer(3), integer(100)}, {}},
      {"later entry replaces", {integer(1), arr({integer(500)}), integer(1), arr({integer(600)})},
       {{1, 600}}},
      {"reals are cut toward zero", {num(1.9), num(3.2), num(100.5)},
       {{1, 100.5}, {2, 100.5}, {3, 100.5}}},
      {"negative numbers clamp to 0", {integer(-5), integer(-3), integer(100)}, {{0, 100}}},
      {"NaN gives CID 0", {num(std::nan("")), integer(1), integer(50)}, {{0, 50}, {1, 50}}},
      {"huge numbers clamp to the largest CID", {num(1e12), num(1e13), integer(7)},
       {{4294967295u, 7}}},
      {"list CIDs wrap", {num(4294967295.0), arr({integer(1), integer(2)})},
       {{4294967295u, 1}, {0, 2}}},
      {"other objects are skipped and keep the pending numbers",
       {integer(1), name("x"), dict_obj({}), integer(3), O::null(), integer(100)},
       {{1, 100}, {2, 100}, {3, 100}}},
      {"an empty list empties the pending numbers",
       {integer(1), arr({}), integer(2), integer(3), integer(100)}, {{2, 100}, {3, 100}}},
      {"references without a resolver are skipped",
       {integer(1), O::ref(4, 0), integer(3), integer(100)}, {{1, 100}, {2, 100}, {3, 100}}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(sorted(get_widths(c.w)), c.expect) << c.what;
}

TEST(WArray, Resolver) {
  // The resolver answers only object ids 1 and 2; std::nullopt for any other id makes that
  // reference count as skipped.
  const WidthResolver resolver = [](const PDFObjRef& ref) -> std::optional<PDFObject> {
    if (ref.objid == 1) return integer(5);
    if (ref.objid == 2) return arr({integer(400), integer(450)});
    return std::nullopt;
  };
  const PDFArray w = {O::ref(1, 0), integer(7), integer(100),  // 5..7
                      integer(20), O::ref(2, 0),               // 20, 21
                      integer(30), O::ref(9, 0), arr({integer(1), O::ref(1, 0), integer(3)})};
  // Inside a list a reference is not looked up but still takes a CID.
  EXPECT_EQ(sorted(get_widths(w, resolver)),
            (Widths{{5, 100}, {6, 100}, {7, 100}, {20, 400}, {21, 450}, {30, 1}, {32, 3}}));
}

TEST(WArray, RangesAndArraysAreBounded) {
  // One range over every CID stores its first 65,536.
  const auto every = get_widths(PDFArray{integer(0), integer(4294967295), integer(500)});
  EXPECT_EQ(every.size(), 65'536u);
  EXPECT_TRUE(every.contains(65'535));
  EXPECT_FALSE(every.contains(65'536));

  // A range ending at the largest CID stores its 6 CIDs, 4294967290 to 4294967295, with no wrap.
  const auto top = get_widths(PDFArray{integer(4294967290), integer(4294967295), integer(1)});
  EXPECT_EQ(top.size(), 6u);

  // Twenty ranges of 65,536 CIDs each: the first million widths are stored, the rest dropped,
  // and ranges that repeat the same CIDs spend the budget too.
  PDFArray many;
  // Range k covers k*65,536 to k*65,536 + 65,535 with width k + 1. CID 999,999 falls in range 15,
  // so its width is 16; 15 full ranges make 983,040 stores, leaving 16,960 for the sixteenth.
  for (std::int64_t k = 0; k < 20; ++k) {
    many.push_back(integer(k * 65'536));
    many.push_back(integer(k * 65'536 + 65'535));
    many.push_back(integer(k + 1));
  }
  const auto capped = get_widths(many);
  EXPECT_EQ(capped.size(), limits::kMaxWidthEntries);
  EXPECT_EQ(capped.at(999'999), 16.0);
  EXPECT_FALSE(capped.contains(1'000'000));

  PDFArray repeated;
  // Each of the 100,000 ranges spans every CID but stores at most 65,536; the sixteenth range
  // (width 15) exhausts the budget, so ranges from k = 16 on store nothing.
  for (int k = 0; k < 100'000; ++k) {
    repeated.push_back(integer(0));
    repeated.push_back(integer(4294967295));
    repeated.push_back(integer(k));
  }
  const auto start = std::chrono::steady_clock::now();
  const auto same = get_widths(repeated);
  // The 20-second bound checks that the run stops when the budget is spent instead of visiting
  // every CID of all 100,000 ranges.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(same.size(), 65'536u);
  // 1,000,000 stores = 15 full ranges and 16,960 CIDs of the sixteenth.
  EXPECT_EQ(same.at(0), 15.0);
  EXPECT_EQ(same.at(16'959), 15.0);
  EXPECT_EQ(same.at(16'960), 14.0);

  // A list's entries count against the same budget.
  PDFArray list_after;
  // Sixteen full ranges ask for 1,048,576 stores, more than the budget, so the list that follows
  // at 5,000,000 has no room left.
  for (std::int64_t k = 0; k < 16; ++k) {
    list_after.push_back(integer(k * 65'536));
    list_after.push_back(integer(k * 65'536 + 65'535));
    list_after.push_back(integer(1));
  }
  list_after.push_back(integer(5'000'000));
  list_after.push_back(arr({integer(2), integer(3)}));
  const auto no_room = get_widths(list_after);
  EXPECT_EQ(no_room.size(), limits::kMaxWidthEntries);
  EXPECT_FALSE(no_room.contains(5'000'000));
}

}  // namespace
}  // namespace veltrin
