// What steers table extraction: the table finder's settings, the word and text settings, and
// what a caller tells it about one page. The defaults are those of a default-constructed value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/layout/table/bbox.hpp"
#include "core/layout/table/records.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin::table {

// Whether the document pipelines skip pages without ruling edges before looking for tables.
enum class TableProbePolicy : std::uint8_t { Auto = 0, Always = 1, Never = 2 };

struct TextSettings {
  double x_tolerance = 3.0;
  double y_tolerance = 3.0;
  std::optional<double> x_tolerance_ratio;  // x tolerance of word building = ratio * char size
  std::optional<double> y_tolerance_ratio;
  bool keep_blank_chars = false;
  bool use_text_flow = false;  // keep the characters' order of appearance
  bool vertical_ttb = true;
  bool horizontal_ltr = true;
  TextDir line_dir = TextDir::Ttb;  // how lines follow each other
  TextDir char_dir = TextDir::Ltr;  // how characters follow each other in a line
  std::optional<TextDir> line_dir_rotated;  // for characters that are not upright
  std::optional<TextDir> char_dir_rotated;
  std::string split_at_punctuation;
  bool expand_ligatures = true;
  bool layout = false;  // lay cell text out with spaces and newlines

  bool operator==(const TextSettings&) const = default;
};

struct TableSettings {
  TableProbePolicy probe_policy = TableProbePolicy::Auto;
  std::string vertical_strategy = "lines";
  std::string horizontal_strategy = "lines";
  std::vector<ExplicitLine> explicit_vertical_lines;
  std::vector<ExplicitLine> explicit_horizontal_lines;
  double snap_x_tolerance = 3.0;
  double snap_y_tolerance = 3.0;
  double join_x_tolerance = 3.0;
  double join_y_tolerance = 3.0;
  double edge_min_length = 3.0;
  double edge_min_length_prefilter = 1.0;
  std::size_t min_words_vertical = 3;
  std::size_t min_words_horizontal = 1;
  double intersection_x_tolerance = 3.0;
  double intersection_y_tolerance = 3.0;
  TextSettings text_settings;

  bool operator==(const TableSettings&) const = default;
};

struct PageGeometry {
  BBox page_bbox;         // tables are confined to it, in the top-left frame
  Rect mediabox;          // the page's media box in page space (x0, y0, x1, y1)
  double initial_doctop = 0.0;  // the page's vertical offset within the document
  bool force_crop = false;      // keep only tables that overlap page_bbox

  bool operator==(const PageGeometry&) const = default;
};

}  // namespace veltrin::table
