// The fast line-to-box grouping against the slow reference on random pages: candidate lists,
// boxes and their member order must be identical, and every line must land in exactly one box.
// Pages mix grid positions (equal edges and centres, equal y1), NaN and infinite coordinates,
// both orientations, and line margins of 0, negative, NaN and infinite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "analysis_support.hpp"
#include "core/layout/analysis/box_grouping.hpp"
#include "core/layout/analysis/line_grouping.hpp"
#include "core/layout/analysis/overlap_index.hpp"
#include "support/literal_grouping.hpp"

namespace veltrin {
namespace {

using testing::glyph;
using testing::make_params;
using testing::ParamValues;
using testing::NaN;
using testing::Inf;
using testing::Random;


Rect random_box(Random& rng, double grid, std::uint64_t cells, bool vertical) {
  const double x = rng.coordinate(grid, cells);
  const double y = rng.coordinate(grid, cells);
  const double sizes[] = {6, 10, 10, 12, 40, 0};
  const double thin = sizes[rng.below(6)];
  const double thick = sizes[rng.below(5)] * 3;
  const double w = vertical ? thin : thick;
  const double h = vertical ? thick : thin;
  Rect r{x, y, x + w, y + h};
  if (rng.chance(3)) r.x1 = rng.coordinate(grid, cells);
  if (rng.chance(3)) r.y1 = rng.coordinate(grid, cells);
  return r;
}

double random_line_margin(Random& rng) {
  const double margins[] = {0.5, 0.5, 0.5, 1.0, 3.0, 0.0, -0.5, NaN, Inf, 1e308};
  return margins[rng.below(10)];
}

std::string describe(std::span<const Rect> boxes) {
  std::string out;
  for (const Rect& r : boxes) {
    out += "(" + std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) +
           "," + std::to_string(r.y1) + ") ";
  }
  return out;
}

// Each line in exactly one box, and each box of one orientation.
void expect_partition(const LayoutArena& arena, std::span<const BoxId> boxes,
                      std::span<const LineId> lines, const std::string& label) {
  std::vector<int> count(arena.lines.size(), 0);
  for (BoxId id : boxes) {
    const ArenaTextBox& box = arena.box_at(id);
    for (LineId line : box.lines) {
      ++count[line.index];
      EXPECT_EQ(arena.line_is_vertical(line), box.vertical) << label;
    }
  }
  for (LineId line : lines) EXPECT_EQ(count[line.index], 1) << label << " line " << line.index;
}

TEST(GroupingOracleTest, IndexFindsExactlyTheStrictlyOverlappingBoxes) {
  Random rng(7);
  std::vector<std::size_t> got;
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = rng.below(round < 20 ? 20 : 400);
    const double grid = 5.0;
    std::vector<Rect> boxes;
    for (std::size_t i = 0; i < n; ++i) boxes.push_back(random_box(rng, grid, 40, rng.chance(30)));
    StrictOverlapIndex index(boxes);
    for (int q = 0; q < 40; ++q) {
      Rect query = random_box(rng, grid, 40, rng.chance(50));
      if (q % 8 == 0 && n > 0) query = boxes[rng.below(n)];  // a box against itself
      index.query(query, got);
      ASSERT_EQ(got, testing::scan_overlaps(boxes, query))
          << "round " << round << " query " << describe(std::span(&query, 1));
    }
  }
}

TEST(GroupingOracleTest, FastGroupingEqualsTheReference) {
  Random rng(11);
  for (int round = 0; round < 600; ++round) {
    LayoutArena arena;
    std::vector<LineId> lines;
    const std::size_t n = rng.below(round < 50 ? 8 : 120);
    // A small grid crowds the lines so that boxes chain and merge.
    const std::uint64_t cells = 4 + rng.below(30);
    for (std::size_t i = 0; i < n; ++i) {
      const bool vertical = rng.chance(25);
      lines.push_back(testing::add_bare_line(arena, random_box(rng, 6.0, cells, vertical),
                                             vertical));
    }
    const double line_margin = random_line_margin(rng);
    const std::string label = "round " + std::to_string(round) + " line_margin " +
                              std::to_string(line_margin);

    const std::vector<ArenaTextBox> want =
        testing::literal_group_textlines(line_margin, arena, lines);
    const std::vector<BoxId> got =
        group_textlines_arena(make_params({.line_margin = line_margin}), arena, lines);
    ASSERT_EQ(got.size(), want.size()) << label;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].index, i) << label;
      ASSERT_EQ(arena.box_at(got[i]), want[i]) << label << " box " << i;
    }
    expect_partition(arena, got, lines, label);
  }
}

TEST(GroupingOracleTest, RandomPagesFromCharacters) {
  // The whole way from characters: every character in exactly one line, every non-empty line in
  // exactly one box, the empty ones in none, and the fast boxes equal to the reference.
  Random rng(23);
  for (int round = 0; round < 200; ++round) {
    LayoutArena arena;
    const std::size_t n = rng.below(300);
    const std::uint64_t cells = 6 + rng.below(40);
    for (std::size_t i = 0; i < n; ++i) {
      // Runs of neighbouring glyphs, as text has, broken now and then by a jump.
      Rect r = random_box(rng, 5.0, cells, false);
      if (i > 0 && rng.chance(70)) {
        const Rect& prev = arena.chars.back().component.bbox();
        const double step = rng.chance(80) ? 5.5 : 9.0;
        r = rng.chance(75) ? Rect{prev.x1 + 0.5, prev.y0, prev.x1 + step, prev.y1}
                           : Rect{prev.x0, prev.y0 - step - 4, prev.x1, prev.y0 - 0.5};
      }
      arena.push_char(glyph(r, rng.chance(10) ? " " : "a"));
    }
    const ParamValues values{.line_overlap = rng.chance(80) ? 0.5 : -0.5,
                             .char_margin = rng.chance(90) ? 2.0 : NaN,
                             .line_margin = random_line_margin(rng),
                             .detect_vertical = rng.chance(50)};
    const LAParams params = make_params(values);
    const std::string label = "round " + std::to_string(round);

    const std::vector<LineId> lines = group_objects_arena(params, arena);
    std::vector<int> seen(arena.chars.size(), 0);
    for (LineId id : lines) {
      for (const ArenaElem& elem : arena.elements_of(id)) {
        if (const auto* ch = std::get_if<CharId>(&elem)) ++seen[ch->index];
      }
    }
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], 1) << label << " char " << i;

    std::vector<LineId> filled;
    for (LineId id : lines) {
      if (!arena.line_is_empty(id)) filled.push_back(id);
    }
    const std::vector<ArenaTextBox> want =
        testing::literal_group_textlines(params.line_margin, arena, filled);
    const std::vector<BoxId> got = group_textlines_arena(params, arena, filled);
    ASSERT_EQ(got.size(), want.size()) << label;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(arena.box_at(got[i]), want[i]) << label << " box " << i;
    }
    expect_partition(arena, got, filled, label);
    std::size_t boxed = 0;
    for (BoxId id : got) boxed += arena.box_at(id).lines.size();
    EXPECT_EQ(boxed, filled.size()) << label;
  }
}

}  // namespace
}  // namespace veltrin
