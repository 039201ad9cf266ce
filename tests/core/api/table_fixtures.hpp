// Table pages shared by the table tests: a ruled grid of six letters, the same letters without
// lines, and the geometries and settings that find (or keep out) the grid.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/layout/table/settings.hpp"
#include "core/layout/table/table.hpp"
#include "support/doc_builder.hpp"

namespace veltrin::testing {

// Six letters in F1, one per cell of a grid three rows high and two columns wide: columns from
// x 100 to 200 and 200 to 300, rows from y 700 down to 550 in steps of 50 (tops 92, 142, 192,
// 242 in the top-left frame).
inline std::string grid_text() {
  std::string out;
  const char* letters[] = {"A", "B", "C", "D", "E", "F"};
  for (int i = 0; i < 6; ++i) {
    out += "BT /F1 12 Tf " + std::to_string(110 + 100 * (i % 2)) + " " +
           std::to_string(680 - 50 * (i / 2)) + " Td (" + letters[i] + ") Tj ET\n";
  }
  return out;
}

inline std::string grid_lines() {
  std::string out = "1 w\n";
  for (int x : {100, 200, 300}) out += std::to_string(x) + " 550 m " + std::to_string(x) +
                                       " 700 l S\n";
  for (int y : {700, 650, 600, 550}) out += "100 " + std::to_string(y) + " m 300 " +
                                            std::to_string(y) + " l S\n";
  return out;
}

inline const TestPage kRuled{grid_lines() + grid_text()};
inline const TestPage kTextOnly{grid_text()};
inline const table::TableText kGrid = {{"A", "B"}, {"C", "D"}, {"E", "F"}};

inline table::PageGeometry full_page(double doctop = 0) {
  return {table::BBox{0, 0, 612, 792}, Rect{0, 0, 612, 792}, doctop, false};
}
// Confined to the lower part of the page, away from the grid: nothing of it is collected.
inline table::PageGeometry lower_part() {
  return {table::BBox{0, 500, 612, 792}, Rect{0, 0, 612, 792}, 0, false};
}

inline std::vector<table::PageGeometry> full_pages(std::size_t n) {
  std::vector<table::PageGeometry> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(full_page(792.0 * static_cast<double>(i)));
  return out;
}

inline table::TableSettings policy(table::TableProbePolicy p, table::TableSettings s = {}) {
  s.probe_policy = p;
  return s;
}

// The grid's lines given explicitly, the strategies left at "lines".
inline table::TableSettings explicit_grid() {
  table::TableSettings s;
  using table::ExplicitCoord;
  s.explicit_vertical_lines = {ExplicitCoord{100}, ExplicitCoord{200}, ExplicitCoord{300}};
  s.explicit_horizontal_lines = {ExplicitCoord{92}, ExplicitCoord{142}, ExplicitCoord{192},
                                 ExplicitCoord{242}};
  return s;
}

inline table::TableSettings text_strategy() {
  table::TableSettings s;
  s.vertical_strategy = "text";
  s.horizontal_strategy = "text";
  return s;
}

}  // namespace veltrin::testing
