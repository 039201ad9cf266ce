// The cost of page analysis without hierarchical grouping: pages of scattered glyphs, where
// every glyph is a line of its own (10,000 and 40,000 of them, so the growth shows whether the
// line-to-box step stays near-linear), and a page of ordinary text. Each page is timed through
// the whole driver and through the two grouping steps alone; the best of several runs counts.
// For scale, the 10,000-glyph page is also grouped by the test suite's all-pairs reference.
//
// The scattered glyphs are markers `size` wide (default half a unit) on a letter page. Larger
// markers crowd the 40,000-glyph page: each line then really has more neighbours, and the
// ratio grows with that output, not with the search.
//
//   build/bench/layout_analysis_bench [runs] [marker size]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "core/layout/analysis/box_grouping.hpp"
#include "core/layout/analysis/layout_arena.hpp"
#include "core/layout/analysis/line_grouping.hpp"
#include "core/layout/params.hpp"
#include "core/layout/types.hpp"
#include "support/literal_grouping.hpp"

namespace {

using namespace veltrin;

using bench::seconds;

LTChar glyph(const Rect& box, const char* text) {
  return LTCharBuilder(box, text, "Helvetica", 10.0).build();
}

// Glyphs of `size` x 1.5 `size` units (a scatter plot's markers) at random places on a letter
// page.
std::vector<LTChar> scattered(std::size_t count, double size, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> x(0, 610);
  std::uniform_real_distribution<double> y(0, 789);
  std::vector<LTChar> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double x0 = x(rng);
    const double y0 = y(rng);
    out.push_back(glyph({x0, y0, x0 + size, y0 + 1.5 * size}, "+"));
  }
  return out;
}

// Two columns of 10-point text: words of glyphs 5 wide with spaces, lines 12 apart, a blank
// line between paragraphs.
std::vector<LTChar> text_page(std::size_t count) {
  static const char* const kGlyphs[] = {"l", "o", "r", "e", "m", " ", "i", "p", "s", "u", "m", " "};
  std::vector<LTChar> out;
  out.reserve(count);
  double x = 0;
  double y = 760;
  double column = 40;
  std::size_t line = 0;
  for (std::size_t i = 0; out.size() < count; ++i) {
    out.push_back(glyph({column + x, y, column + x + 5, y + 10}, kGlyphs[i % 12]));
    x += 5;
    if (x >= 250) {
      x = 0;
      y -= (++line % 8 == 0) ? 24 : 12;
      if (y < 30) {
        y = 760;
        column = column < 100 ? 330 : 40;
      }
    }
  }
  return out;
}

// Glyphs drawn over one another, taking turns between two spots so that no two neighbours make
// a line: every glyph is a line, and each line meets half of all the others.
std::vector<LTChar> piled(std::size_t count) {
  std::vector<LTChar> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double y = i % 2 == 0 ? 100 : 400;
    out.push_back(glyph({100, y, 106, y + 10}, "x"));
  }
  return out;
}

LTPage page_of(const std::vector<LTChar>& chars) {
  LTPage page(1, {0, 0, 612, 792}, 0);
  for (const LTChar& ch : chars) page.add(ch);
  return page;
}

struct Timing {
  double driver = 1e300;
  double grouping = 1e300;
  std::size_t lines = 0;
  std::size_t boxes = 0;
};

// One run of each kind on the page, folded into the best times so far.
void measure(const std::vector<LTChar>& chars, const LAParams& params, Timing& t) {
  LTPage page = page_of(chars);
  t.driver = std::min(t.driver, seconds([&] { page.container.analyze(params); }));
  t.boxes = 0;
  for (const LTItem& item : page) t.boxes += std::holds_alternative<TextBoxType>(item);

  LayoutArena arena;
  for (const LTChar& ch : chars) arena.push_char(ch);
  t.grouping = std::min(t.grouping, seconds([&] {
                          const std::vector<LineId> lines = group_objects_arena(params, arena);
                          t.lines = lines.size();
                          group_textlines_arena(params, arena, lines);
                        }));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const double marker = argc > 2 ? std::atof(argv[2]) : 0.5;
  const LAParams params =
      LAParams::create(0.5, 2.0, 0.5, 0.1, std::nullopt, false, false).value();

  struct Page {
    const char* name;
    std::vector<LTChar> chars;
  };
  const Page pages[] = {
      {"scattered 10,000", scattered(10'000, marker, 1)},
      {"scattered 40,000", scattered(40'000, marker, 2)},
      {"text 5,000", text_page(5'000)},
  };
  // The pages take turns, so that a busy spell of the machine does not fall on one of them.
  std::vector<Timing> timings(std::size(pages));
  for (int r = 0; r < runs; ++r) {
    for (std::size_t i = 0; i < std::size(pages); ++i) measure(pages[i].chars, params, timings[i]);
  }
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    const Page& page = pages[i];
    const Timing& t = timings[i];
    std::printf("%-18s %6zu lines %6zu boxes   driver %8.2f ms   grouping %8.2f ms\n", page.name,
                t.lines, t.boxes, t.driver * 1e3, t.grouping * 1e3);
  }
  std::printf("40,000 / 10,000 scattered: driver %.2fx, grouping %.2fx (limit 6x)\n",
              timings[1].driver / timings[0].driver, timings[1].grouping / timings[0].grouping);

  // Hostile: the neighbour pairs grow with the square of the glyphs until their bound stops the
  // search.
  for (std::size_t count : {5'000, 20'000}) {
    LTPage page = page_of(piled(count));
    const double secs = seconds([&] { page.container.analyze(params); });
    std::printf("piled %6zu glyphs: driver %8.2f ms\n", count, secs * 1e3);
  }

  LayoutArena arena;
  for (const LTChar& ch : pages[0].chars) arena.push_char(ch);
  const std::vector<LineId> lines = group_objects_arena(params, arena);
  std::size_t boxes = 0;
  const double literal =
      seconds([&] { boxes = testing::literal_group_textlines(0.5, arena, lines).size(); });
  std::printf("all-pairs reference, lines into boxes, scattered 10,000: %8.2f ms (%zu boxes)\n",
              literal * 1e3, boxes);
  return 0;
}
