// Table edge preparation on a generated page: collection of a ruled grid from the page arena
// (every cell drawn as its own rectangle, slightly jittered, plus one character per cell),
// merging of the edges with the default tolerances, and the text strategy's edges from the
// characters taken as words.
//
//   build/bench/table_edges_bench [grid side, default 200]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "core/layout/arena.hpp"
#include "core/layout/arena_records.hpp"
#include "core/layout/table/collect.hpp"
#include "core/layout/table/edge_filter.hpp"
#include "core/layout/table/edge_merge.hpp"
#include "core/layout/table/word_edges.hpp"

namespace {

using namespace veltrin;
using namespace veltrin::table;

using veltrin::bench::millis;

}  // namespace

int main(int argc, char** argv) {
  const int side = argc > 1 ? std::atoi(argv[1]) : 200;
  const double cell = 10.0;
  const double extent = side * cell;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> jitter(-0.4, 0.4);

  PageArena arena;
  arena.reset();
  ArenaContext ctx = arena.context();
  ArenaPage page(ctx.bump(), 1, {0, 0, extent, extent}, 0.0);
  const StrKey text = ctx.intern("8");
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      const double x = c * cell, y = r * cell;
      ArenaRect rect;
      const double x0 = x + jitter(rng), y0 = y + jitter(rng);
      rect.bbox = {x0, y0, x + cell + jitter(rng), y + cell + jitter(rng)};
      page.add(std::move(rect));
      ArenaChar ch;
      ch.bbox = {x + 3, y + 2, x + 7, y + 8};
      ch.text = text;
      ch.size = 6;
      page.add(ch);
    }
  }
  PageGeometry geom;
  geom.mediabox = {0, 0, extent, extent};
  geom.page_bbox = {0, 0, extent, extent};

  TableObjects objects;
  const double t_collect = millis([&] { objects = collect_table_objects_from_arena(page, geom); });
  std::vector<EdgeObj> merged;
  const double t_merge = millis([&] {
    merged = filter_edges(merge_edges(objects.edges, 3, 3, 3, 3), std::nullopt, std::nullopt, 3);
  });

  std::vector<WordObj> words;
  words.reserve(objects.chars.size());
  for (const CharObj& ch : objects.chars) {
    words.push_back({"8", ch.x0, ch.x1, ch.top, ch.bottom, ch.doctop, ch.width, ch.height, true,
                     TextDir::Ltr});
  }
  std::size_t word_edges = 0;
  const double t_words = millis([&] {
    word_edges = words_to_edges_h(words, 1).size() + words_to_edges_v(words, 3).size();
  });

  std::printf("grid %dx%d: %zu chars, %zu edges\n", side, side, objects.chars.size(),
              objects.edges.size());
  std::printf("collect          %9.2f ms\n", t_collect);
  std::printf("merge + filter   %9.2f ms  (%zu edges left)\n", t_merge, merged.size());
  std::printf("word edges h + v %9.2f ms  (%zu edges)\n", t_words, word_edges);
  return 0;
}
