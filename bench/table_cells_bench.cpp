// From ruling lines to tables on a generated page: the intersection sweep over a grid of
// full-length lines, cells from the intersections, grouping into tables and the rows of the
// table. A second run cuts every line into one segment per cell, so each point lies on two
// edges of each direction.
//
//   build/bench/table_cells_bench [lines per direction, default 500]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_timing.hpp"
#include "core/layout/table/cells.hpp"
#include "core/layout/table/cells_to_tables.hpp"
#include "core/layout/table/intersections.hpp"
#include "core/layout/table/table.hpp"

namespace {

using namespace veltrin::table;
using veltrin::bench::millis;

EdgeObj vertical(double x, double top, double bottom) {
  return {x, x, top, bottom, 0.0, bottom - top, Orientation::Vertical, kLineEdge};
}
EdgeObj horizontal(double y, double x0, double x1) {
  return {x0, x1, y, y, x1 - x0, 0.0, Orientation::Horizontal, kLineEdge};
}

void run(const char* label, const std::vector<EdgeObj>& edges, double x_tol) {
  SweepResult swept;
  const double t_sweep = millis([&] { swept = edges_to_intersections(edges, x_tol, 3.0); });
  std::vector<BBox> cells;
  const double t_cells =
      millis([&] { cells = intersections_to_cells(swept.store, swept.intersections); });
  const std::size_t cell_count = cells.size();
  std::vector<std::vector<BBox>> tables;
  const double t_tables = millis([&] { tables = cells_to_tables(std::move(cells)); });
  std::size_t rows = 0;
  const double t_rows = millis([&] {
    for (std::vector<BBox>& t : tables) rows += Table{std::move(t)}.rows().size();
  });
  std::printf("%s (x_tol %g): %zu edges\n", label, x_tol, edges.size());
  std::printf("  sweep        %9.2f ms  (%zu points)\n", t_sweep, swept.intersections.size());
  std::printf("  cells        %9.2f ms  (%zu cells)\n", t_cells, cell_count);
  std::printf("  tables       %9.2f ms  (%zu tables)\n", t_tables, tables.size());
  std::printf("  rows         %9.2f ms  (%zu rows)\n", t_rows, rows);
}

}  // namespace

int main(int argc, char** argv) {
  const int side = argc > 1 ? std::atoi(argv[1]) : 500;
  if (side < 2) return 1;
  const double cell = 10.0;
  const double extent = (side - 1) * cell;

  std::vector<EdgeObj> lines;
  for (int i = 0; i < side; ++i) {
    lines.push_back(vertical(i * cell, 0, extent));
    lines.push_back(horizontal(i * cell, 0, extent));
  }
  run("grid of full lines", lines, 3.0);
  run("grid of full lines", lines, 1e-9);

  std::vector<EdgeObj> segments;
  for (int i = 0; i < side; ++i) {
    for (int k = 0; k + 1 < side; ++k) {
      segments.push_back(vertical(i * cell, k * cell, (k + 1) * cell));
      segments.push_back(horizontal(i * cell, k * cell, (k + 1) * cell));
    }
  }
  run("grid of per-cell segments", segments, 3.0);
  return 0;
}
