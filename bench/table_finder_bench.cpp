// The table finder on a generated page: 1,000 small ruled tables (3 x 3 cells) in a grid of 10
// by 100, with 100 characters in each, 100,000 characters in all. Runs the "lines" strategy
// end to end in plain and in layout mode, the "text" strategy (words from every character
// first), and the cell text of every table with and without the page's shared centre index.
//
//   build/bench/table_finder_bench [tables across, default 10] [tables down, default 100]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "core/layout/arena.hpp"
#include "core/layout/table/cell_text.hpp"
#include "core/layout/table/finder.hpp"

namespace {

using namespace veltrin;
using namespace veltrin::table;
using veltrin::bench::millis;

// Cell size in page units; with kCells at 3 a table is 90 wide and 60 tall.
constexpr double kCellW = 30.0;
constexpr double kCellH = 20.0;
constexpr int kCells = 3;           // per side of a table
constexpr int kCharsPerTable = 100;

// The page as loose objects handed straight to the finder, with no arena page to collect them
// from.
struct Page {
  std::vector<CharObj> chars;
  std::vector<EdgeObj> edges;
  PageGeometry geometry;
};

// Lays the tables out row by row on a fixed pitch, so each table's rules and characters sit apart
// from its neighbours'. The 26 letters are interned once, so every character shares one of 26
// keys.
Page generate(PageArena& arena, int across, int down) {
  Page page;
  const double table_w = kCells * kCellW;
  const double table_h = kCells * kCellH;
  // The gaps between tables are 30 across and 10 down, so pitch_x is 120 and pitch_y is 70.
  const double pitch_x = table_w + 30.0;
  const double pitch_y = table_h + 10.0;
  StrKey letters[26];
  for (int i = 0; i < 26; ++i) {
    letters[i] = arena.intern(std::string(1, static_cast<char>('a' + i)));
  }

  for (int tr = 0; tr < down; ++tr) {
    for (int tc = 0; tc < across; ++tc) {
      const double x0 = tc * pitch_x;
      const double top = tr * pitch_y;
      // k runs from 0 to kCells inclusive, giving 4 vertical and 4 horizontal full-length rules
      // per table: 8 edges each, 8,000 for the default 1,000 tables.
      for (int k = 0; k <= kCells; ++k) {
        const double x = x0 + k * kCellW;
        const double y = top + k * kCellH;
        page.edges.push_back({x, x, top, top + table_h, 0.0, table_h, Orientation::Vertical,
                              kLineEdge});
        page.edges.push_back({x0, x0 + table_w, y, y, table_w, 0.0, Orientation::Horizontal,
                              kLineEdge});
      }
      // Character k goes to cell k % 9 and slot k / 9; slots fill 6 across at 4.5 and then a
      // second row 8 lower. Slot 11, the highest, ends at x offset 1 + 5 * 4.5 + 4 = 27.5 and y
      // offset 2 + 8 + 7 = 17, inside the 30 by 20 cell.
      for (int k = 0; k < kCharsPerTable; ++k) {
        const int cell = k % (kCells * kCells);
        const int slot = k / (kCells * kCells);
        const double cx = x0 + (cell % kCells) * kCellW + 1.0 + (slot % 6) * 4.5;
        const double cy = top + (cell / kCells) * kCellH + 2.0 + (slot / 6) * 8.0;
        CharObj c;
        // Shifting the letter by table row and column gives neighbouring tables different text.
        c.text = letters[(k + tr + tc) % 26];
        c.x0 = cx;
        c.x1 = cx + 4.0;
        c.top = cy;
        c.bottom = cy + 7.0;
        c.doctop = cy;
        c.width = 4.0;
        c.height = 7.0;
        c.size = 7.0;
        page.chars.push_back(c);
      }
    }
  }
  const double w = across * pitch_x;
  const double h = down * pitch_y;
  // Both page boxes cover the whole grid of tables, from the origin to 120 per table across and 70
  // per table down.
  page.geometry = {{0, 0, w, h}, {0, 0, w, h}, 0.0, false};
  return page;
}

// Counts cells by summing the row lengths of every table's text.
std::size_t cell_count(const std::vector<TableText>& tables) {
  std::size_t n = 0;
  for (const TableText& t : tables) {
    for (const auto& row : t) n += row.size();
  }
  return n;
}

// The timed call covers the whole path, from finding the tables to extracting their cell text.
void run(const char* label, const Page& page, const TableSettings& settings,
         const ArenaLookup& arena) {
  std::vector<TableText> tables;
  const double t = millis([&] {
    tables = extract_tables_from_objects(page.chars, page.edges, page.geometry, settings, arena);
  });
  std::printf("  %-34s %9.2f ms  (%zu tables, %zu cells)\n", label, t, tables.size(),
              cell_count(tables));
}

}  // namespace

int main(int argc, char** argv) {
  const int across = argc > 1 ? std::atoi(argv[1]) : 10;
  const int down = argc > 2 ? std::atoi(argv[2]) : 100;
  // A zero or negative count, which is also what atoi returns for a non-numeric argument, exits
  // with status 1.
  if (across < 1 || down < 1) return 1;
  PageArena arena;
  // The arena is reset before generate interns its letters into it.
  arena.reset();
  const Page page = generate(arena, across, down);
  std::printf("%d tables, %zu characters, %zu edges\n", across * down, page.chars.size(),
              page.edges.size());

  TableSettings lines;
  run("lines, plain text", page, lines, arena);
  // Copies the default settings and changes only text layout, so the two runs differ in that
  // alone.
  TableSettings layout = lines;
  layout.text_settings.layout = true;
  run("lines, layout text", page, layout, arena);
  TableSettings text = lines;
  text.vertical_strategy = "text";
  text.horizontal_strategy = "text";
  run("text strategy", page, text, arena);

  // Cell text alone, over tables found once.
  const TableFinder finder =
      TableFinder::from_objects(page.chars, page.edges, page.geometry, lines, arena);
  // The tables are found once here, so the two timings below measure only cell text extraction.
  std::vector<Table> found;
  const double t_find = millis([&] { found = finder.find_tables(); });
  std::printf("  %-34s %9.2f ms  (%zu tables)\n", "find tables (no text)", t_find, found.size());
  std::size_t cells = 0;
  const double t_shared = millis([&] {
    // One centre index over all 100,000 characters is built inside the timed region and shared by
    // every table.
    const CharCentreIndex index(page.chars);
    for (const Table& t : found) {
      cells += cell_count({t.extract(page.chars, index, lines.text_settings, arena)});
    }
  });
  std::printf("  %-34s %9.2f ms  (%zu cells)\n", "cell text, one index per page", t_shared,
              cells);
  // The count is reset so that the second figure covers only its own run; both runs should report
  // the same number of cells.
  cells = 0;
  const double t_each = millis([&] {
    for (const Table& t : found) {
      cells += cell_count({t.extract(page.chars, lines.text_settings, arena)});
    }
  });
  std::printf("  %-34s %9.2f ms  (%zu cells)\n", "cell text, one index per table", t_each,
              cells);
  return 0;
}
