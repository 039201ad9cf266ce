// Random pages of arena records, as the layout device writes them: words of glyphs on lines
// (horizontal runs, vertical stacks, overlapping and degenerate boxes, white space, right-to-left
// and presentation-form texts, marked content and colours), paths, an image and figures with
// glyphs and figures inside. For tests that compare two ways of reading the same records.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string_view>

#include "core/layout/arena.hpp"
#include "core/layout/arena_records.hpp"

namespace veltrin::testing {

class RecordPageMaker {
 public:
  RecordPageMaker(PageArena& arena, std::uint64_t seed) : ctx_(arena.context()), rng_(seed) {}

  ArenaPage page(std::int32_t pageid) {
    ArenaPage page(ctx_.bump(), pageid, {0, 0, 600, 800}, 0.0);
    const int runs = static_cast<int>(below(12));
    for (int r = 0; r < runs; ++r) add_run(page.items);
    if (chance(40)) page.add(rect());
    if (chance(30)) page.add(image());
    if (chance(40)) page.add(figure(2));
    if (chance(30)) add_run(page.items);  // more text after the other records
    return page;
  }

 private:
  std::uint64_t below(std::uint64_t n) { return rng_() % n; }
  bool chance(std::uint64_t percent) { return below(100) < percent; }
  double unit() { return static_cast<double>(rng_() >> 11) / 9007199254740992.0; }

  std::string_view text() {
    static constexpr std::array<std::string_view, 12> kTexts = {
        "a", "b", "e", "x", " ", "\u00e9", "\u05d0", "\u05d1", "\u0627", "\ufef5", "fi", ""};
    return kTexts[below(kTexts.size())];
  }

  ArenaChar glyph(double x0, double y0, double w, double h) {
    ArenaChar ch;
    ch.bbox = {x0, y0, x0 + w, y0 + h};
    if (chance(2)) ch.bbox.x1 = std::numeric_limits<double>::quiet_NaN();
    if (chance(2)) ch.bbox = {x0, y0, x0, y0 + h};  // no width
    ch.text = ctx_.intern(text());
    ch.fontname = ctx_.intern(chance(80) ? "F1" : "F2");
    ch.size = h;
    ch.upright = chance(90);
    ch.adv = w;
    ch.matrix = {h, 0, 0, h, x0, y0};
    if (chance(20)) ch.mcid = static_cast<std::int32_t>(below(5));
    if (chance(20)) ch.tag = ctx_.intern("Span");
    ch.ncs_name = ctx_.intern("DeviceGray");
    ch.scs_name = ctx_.intern("DeviceRGB");
    ch.ncolor = ctx_.intern_color(std::array<double, 1>{chance(50) ? 0.0 : -0.0});
    ch.scolor = ctx_.intern_color(std::array<double, 3>{unit(), 0.5, 1.0});
    return ch;
  }

  // A run of glyphs along a line (or down a column), with gaps of several widths so that words
  // and lines break.
  void add_run(BumpList<ArenaItem>& items) {
    const bool vertical = chance(20);
    double x = static_cast<double>(below(50)) * 10.0;
    double y = static_cast<double>(below(70)) * 10.0;
    const double size = 6.0 + static_cast<double>(below(4)) * 2.0;
    const int count = 1 + static_cast<int>(below(25));
    for (int i = 0; i < count; ++i) {
      items.push_back(glyph(x, y, size * 0.6, size));
      const double gap = chance(15) ? size * static_cast<double>(below(4)) : 0.0;
      if (vertical) {
        y -= size + gap;
      } else {
        x += size * 0.6 + gap;
      }
    }
  }

  ArenaRect rect() {
    ArenaRect r;
    r.bbox = {unit() * 500, unit() * 700, unit() * 500, unit() * 700};
    r.stroke = true;
    r.stroking_color = ctx_.intern_color(std::array<double, 1>{0.0});
    r.non_stroking_color = r.stroking_color;
    return r;
  }

  ArenaImage image() {
    ArenaImage img;
    img.name = ctx_.intern("Im1");
    img.bbox = {10, 10, 110, 60};
    img.colorspace = BumpList<StrKey>(ctx_.bump());
    img.colorspace.push_back(ctx_.intern("DeviceRGB"));
    return img;
  }

  ArenaFigure figure(int depth) {
    ArenaFigure f;
    f.name = ctx_.intern("Fm1");
    f.bbox = {0, 0, 100, 100};
    f.matrix = {1, 0, 0, 1, unit() * 400, unit() * 600};
    f.items = BumpList<ArenaItem>(ctx_.bump());
    add_run(f.items);
    if (depth > 1 && chance(50)) f.items.push_back(figure(depth - 1));
    if (chance(50)) add_run(f.items);
    return f;
  }

  ArenaContext ctx_;
  std::mt19937_64 rng_;
};

}  // namespace veltrin::testing
