// The cost of hierarchical grouping (boxes_flow 0.5): pages of 500 and 5,000 text boxes, each a
// word of 2 to 8 glyphs in a jittered grid of rows and columns, timed through the whole driver
// and through the grouping step alone, against the test suite's literal reference (which runs
// its queue until it is empty). Then a chain: 20,000 one-glyph boxes in a row with gaps that
// widen to the right, so that every merge takes the group made just before; the group tree is as
// deep as the page has boxes. Last, a hostile page: 40,000 word boxes in the grid, where the run
// stops at its budget of queued entries and merges what is left in position order.
//
//   build/bench/textbox_grouping_bench [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "bench_timing.hpp"
#include "core/layout/analysis/textbox_grouping.hpp"
#include "core/layout/params.hpp"
#include "core/layout/types.hpp"
#include "support/literal_textbox_grouping.hpp"

namespace {

using namespace veltrin;

using bench::seconds;

LTChar glyph(const Rect& box) { return LTCharBuilder(box, "x", "Helvetica", 10.0).build(); }

// Glyphs 5 wide and 10 tall; words at least 15 apart across and rows 22 apart, so that every
// word is a line and a box of its own.
std::vector<LTChar> word_grid(std::size_t words, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int> length(2, 8);
  std::uniform_real_distribution<double> jitter(0.0, 6.0);
  const std::size_t columns = words <= 500 ? 20 : words <= 5'000 ? 50 : 200;
  std::vector<LTChar> out;
  for (std::size_t w = 0; w < words; ++w) {
    const double x0 = static_cast<double>(w % columns) * 60.0 + jitter(rng);
    const double y0 = 10000.0 - static_cast<double>(w / columns) * 22.0 - jitter(rng) * 0.2;
    const int n = length(rng);
    for (int i = 0; i < n; ++i) out.push_back(glyph({x0 + 5 * i, y0, x0 + 5 * i + 5, y0 + 10}));
  }
  return out;
}

// One glyph per box, 1 wide and 1 tall; the gap after box k is 3 + k, beyond the reach of
// char_margin, and the widening gaps make the group that just formed the closest partner.
std::vector<LTChar> chain(std::size_t count) {
  std::vector<LTChar> out;
  double x = 0.0;
  for (std::size_t k = 0; k < count; ++k) {
    out.push_back(glyph({x, 0, x + 1, 1}));
    x += 1.0 + 3.0 + static_cast<double>(k);
  }
  return out;
}

LTPage page_of(const std::vector<LTChar>& chars) {
  LTPage page(1, {0, 0, 612, 792}, 0);
  for (const LTChar& ch : chars) page.add(ch);
  return page;
}

// The page's text boxes as analysis without grouping leaves them.
std::vector<TextBoxType> boxes_of(const std::vector<LTChar>& chars) {
  LTPage page = page_of(chars);
  page.container.analyze(LAParams::create(0.5, 2.0, 0.5, 0.1, std::nullopt, false, false).value());
  std::vector<TextBoxType> out;
  for (const LTItem& item : page) {
    if (const auto* box = std::get_if<TextBoxType>(&item)) out.push_back(*box);
  }
  return out;
}

std::vector<TextGroupElement> as_elements(const std::vector<TextBoxType>& boxes) {
  std::vector<TextGroupElement> out;
  for (const TextBoxType& box : boxes) out.emplace_back(std::in_place_type<TextBoxType>, box);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const LAParams params = LAParams::create(0.5, 2.0, 0.5, 0.1, 0.5, false, false).value();

  for (std::size_t words : {500, 5'000}) {
    const std::vector<LTChar> chars = word_grid(words, words);
    const std::vector<TextBoxType> boxes = boxes_of(chars);
    double driver = 1e300;
    double grouping = 1e300;
    for (int r = 0; r < runs; ++r) {
      LTPage page = page_of(chars);
      driver = std::min(driver, seconds([&] { page.container.analyze(params); }));
      std::vector<TextBoxType> copy = boxes;
      grouping = std::min(grouping, seconds([&] {
                            group_textboxes_exact_owned(params, std::move(copy));
                          }));
    }
    std::vector<TextGroupElement> elements = as_elements(boxes);
    const double literal =
        seconds([&] { testing::literal_group_textboxes(std::move(elements)); });
    std::printf("grid %5zu boxes: driver %8.2f ms   grouping %8.2f ms   literal %9.2f ms\n",
                boxes.size(), driver * 1e3, grouping * 1e3, literal * 1e3);
  }

  const std::vector<LTChar> links = chain(20'000);
  LTPage page = page_of(links);
  const double analysed = seconds([&] { page.container.analyze(params); });
  double copied = 0.0;
  double destroyed = 0.0;
  {
    std::optional<LTPage> copy;
    copied = seconds([&] { copy.emplace(page); });
    destroyed = seconds([&] { copy.reset(); });
  }
  std::printf("chain 20,000 boxes: driver %8.2f ms   copy %6.2f ms   destroy %6.2f ms\n",
              analysed * 1e3, copied * 1e3, destroyed * 1e3);

  const std::vector<TextBoxType> many = boxes_of(word_grid(40'000, 7));
  const double bounded = seconds([&] { group_textboxes_exact_owned(params, many); });
  std::printf("grid %5zu boxes (stops at its budget): grouping %8.2f ms\n", many.size(),
              bounded * 1e3);
  return 0;
}
