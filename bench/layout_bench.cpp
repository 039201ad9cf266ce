// The per-page cost of the layout model's plumbing: writing a page of records into a reused page
// arena and materialising it, and putting text into display order (Latin lines, which take the
// all-left-to-right path, and Hebrew lines with numbers).
//
//   build/bench/layout_bench [pages] [chars_per_page]
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "core/layout/arena.hpp"
#include "core/layout/arena_records.hpp"
#include "core/layout/bidi.hpp"
#include "core/layout/materialize.hpp"

namespace {

using namespace veltrin;

using bench::seconds;

// A page of single-glyph characters in a few fonts and colours, with some ruling lines, as the
// layout device writes it.
ArenaPage write_page(ArenaContext& ctx, std::size_t chars) {
  // The page is built on the context's bump memory, so it lives in the arena that main resets
  // before each page; it cannot outlast the next arena.reset().
  ArenaPage page(ctx.bump(), 1, {0, 0, 612, 792}, 0);
  const double gray[] = {0.0, 0.5, 1.0};
  static const char* const kGlyphs[] = {"a", "b", "c", "d", "e", " ", "T", "h", "1", "2"};
  const StrKey fonts[] = {ctx.intern("Times-Roman"), ctx.intern("Helvetica-Bold")};
  const StrKey space = ctx.intern("DeviceGray");
  for (std::size_t i = 0; i < chars; ++i) {
    ArenaChar ch;
    // Rows of 90 glyphs 6.5 apart and 12 below one another: i = 95 gives x = 5 × 6.5 = 32.5 and y
    // = 780 − 12 = 768. The last glyph of a row ends at 89 × 6.5 + 6 = 584.5, inside the 612-wide
    // page.
    const double x = double(i % 90) * 6.5;
    const double y = 780 - double(i / 90) * 12;
    ch.bbox = {x, y, x + 6, y + 10};
    ch.text = ctx.intern(kGlyphs[i % 10]);
    // The font changes every 200 glyphs: 0–199 Times-Roman, 200–399 Helvetica-Bold, and so on.
    ch.fontname = fonts[(i / 200) % 2];
    ch.size = 10;
    ch.adv = 6;
    ch.matrix = {10, 0, 0, 10, x, y};
    ch.ncs_name = space;
    ch.scs_name = space;
    // The fill colour cycles through gray 0, 0.5 and 1 by i % 3, while the stroke colour is the
    // same one-component black for every glyph.
    ch.ncolor = ctx.intern_color(std::span<const double>(&gray[i % 3], 1));
    ch.scolor = ctx.intern_color(std::span<const double>(&gray[0], 1));
    page.add(ch);
  }
  // Forty full-width horizontal rules, 20 apart, from y = 0 up to y = 780.
  for (int i = 0; i < 40; ++i) {
    ArenaLine line;
    line.p0 = {0, i * 20.0};
    line.p1 = {612, i * 20.0};
    line.stroking_color = ctx.intern_color(std::span<const double>(&gray[0], 1));
    line.non_stroking_color = line.stroking_color;
    page.add(std::move(line));
  }
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t pages = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000;
  const std::size_t chars = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 3000;

  PageArena arena;
  std::size_t checksum = 0;
  double write_secs = 0;
  double materialize_secs = 0;
  for (std::size_t p = 0; p < pages; ++p) {
    // Each page starts from a reset arena, and the context is taken after the reset, so every page
    // is written into the same reused memory.
    arena.reset();
    ArenaContext ctx = arena.context();
    // The page is built inside the timed lambda but must outlive it for materialize, hence the
    // optional.
    std::optional<ArenaPage> page;
    write_secs += seconds([&] { page.emplace(write_page(ctx, chars)); });
    // Adding the item count to the checksum gives each materialized page a result that is used.
    materialize_secs +=
        seconds([&] { checksum += page->materialize(ctx).container.items.size(); });
  }
  const std::pair<const char*, double> timings[] = {
      {"write records", write_secs}, {"materialize (incl. freeing the page)", materialize_secs}};
  for (const auto& [name, secs] : timings) {
    // ns/char divides by every glyph written: the defaults give 2000 × 3000 = 6,000,000.
    std::printf("%-40s %9.1f us/page   %7.1f ns/char\n", name, secs * 1e6 / double(pages),
                secs * 1e9 / double(pages * chars));
  }
  // Measured after the last page, so it shows what the reused arena keeps across resets.
  std::printf("arena retained %zu bytes (checksum %zu)\n", arena.retained_bytes(), checksum);

  const std::string latin = "The quick brown fox jumps over the lazy dog 0123456789.\n";
  const std::string hebrew =
      "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD 2024 \u05D1\u05D3\u05D9\u05E7\u05D4 "
      "abc \u05E1\u05D5\u05E3\n";
  for (const auto& [name, line] : {std::pair{"reorder_text_for_output latin", &latin},
                                   std::pair{"reorder_text_for_output hebrew", &hebrew}}) {
    std::string text;
    // Two hundred copies of the line make one long input, and ns/byte divides the time by rounds ×
    // that length.
    for (int i = 0; i < 200; ++i) text += *line;
    std::size_t out = 0;
    const int rounds = 200;
    const double secs = seconds([&] {
      for (int r = 0; r < rounds; ++r) out += reorder_text_for_output(text).size();
    });
    std::printf("%-40s %9.1f ns/byte  (checksum %zu)\n", name,
                secs * 1e9 / double(rounds * text.size()), out);
  }
  return 0;
}
