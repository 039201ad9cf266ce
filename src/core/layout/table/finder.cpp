/*
 * Builds a finder over one page's characters and edges, gathers candidate edges for each direction
 * from the configured strategy and the explicit lines, and turns them into tables. find_tables
 * runs merging, a final length filter, the intersection sweep, cell building and grouping, in that
 * order. extract_tables_from_objects may then drop tables off the page box and reads each table's
 * text through one shared character index. The finder holds its settings, characters and edges by
 * value but the arena by pointer, so the arena must outlive both calls.
 */
#include "core/layout/table/finder.hpp"

#include <optional>
#include <string_view>
#include <utility>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/layout/table/cell_text.hpp"
#include "core/layout/table/cells.hpp"
#include "core/layout/table/cells_to_tables.hpp"
#include "core/layout/table/edge_filter.hpp"
#include "core/layout/table/edge_merge.hpp"
#include "core/layout/table/edges.hpp"
#include "core/layout/table/intersections.hpp"
#include "core/layout/table/word_edges.hpp"
#include "core/layout/table/words.hpp"

namespace veltrin::table {
namespace {

// Strategy names are matched exactly; any other name makes append_strategy add nothing for that
// direction.
constexpr std::string_view kLines = "lines";
constexpr std::string_view kLinesStrict = "lines_strict";
constexpr std::string_view kText = "text";

// A line at a given coordinate across the whole page box.
EdgeObj coord_edge(double c, Orientation orientation, const BBox& page) {
  // For example, c = 100 on a page box (0, 0, 612, 792) gives a vertical edge with x0 = x1 = 100,
  // top 0, bottom 792 and height 792.
  if (orientation == Orientation::Vertical) {
    return {c, c, page.top, page.bottom, 0.0, page.bottom - page.top, orientation, kExplicitEdge};
  }
  return {page.x0, page.x1, c, c, page.x1 - page.x0, 0.0, orientation, kExplicitEdge};
}

void append_oriented(std::vector<EdgeObj>& out, const std::vector<EdgeObj>& edges,
                     Orientation orientation) {
  // The orientation is an optional, so an edge without one never matches and slanted segments are
  // left out.
  for (const EdgeObj& e : edges) {
    if (e.orientation == orientation) out.push_back(e);
  }
}

// The edges of one direction's explicit lines, in order; entries of the other direction give
// nothing.
void append_explicit(std::vector<EdgeObj>& out, const std::vector<ExplicitLine>& lines,
                     Orientation orientation, const BBox& page) {
  for (const ExplicitLine& line : lines) {
    std::visit(
        [&](const auto& entry) {
          using Entry = std::decay_t<decltype(entry)>;
          // A bare coordinate becomes a line of the direction being filled, spanning the whole
          // page box.
          if constexpr (std::is_same_v<Entry, ExplicitCoord>) {
            out.push_back(coord_edge(entry.position, orientation, page));
          } else if constexpr (std::is_same_v<Entry, ExplicitEdge>) {
            // A given edge is kept only if it already has this orientation, and is neither clipped
            // nor moved.
            if (entry.edge.orientation == orientation) out.push_back(entry.edge);
          } else if constexpr (std::is_same_v<Entry, ExplicitRect>) {
            // Only the rectangle's two sides of this direction are added; its box is used as
            // given.
            append_oriented(out, rect_to_edges(entry.rect), orientation);
          } else {
            // Any remaining alternative is read as a polyline; only its segments of this direction
            // are kept, typed as curve edges.
            append_oriented(out, curve_to_edges(entry.points, kCurveEdge), orientation);
          }
        },
        static_cast<const ExplicitLine::variant&>(line));
  }
}

// The edges a strategy gives for one direction. The page's edges are copied, so the finder's
// own list serves the other direction too.
void append_strategy(std::vector<EdgeObj>& out, std::string_view strategy,
                     Orientation orientation, const TableFinder& finder,
                     const std::vector<WordObj>& words) {
  const TableSettings& s = finder.settings();
  std::vector<EdgeObj> found;
  if (strategy == kLines || strategy == kLinesStrict) {
    // "lines_strict" keeps only edges typed as line edges, dropping rectangle and curve sides;
    // "lines" accepts every type.
    const std::optional<std::string_view> type =
        strategy == kLinesStrict ? std::optional<std::string_view>(kLineEdge) : std::nullopt;
    // Only the prefilter length applies here; edge_min_length is applied after joining, in
    // find_tables.
    found = filter_edges(finder.edges(), orientation, type, s.edge_min_length_prefilter);
  } else if (strategy == kText) {
    // The text strategy derives edges from word alignment; words is empty unless a strategy named
    // "text" caused extraction.
    found = orientation == Orientation::Vertical ? words_to_edges_v(words, s.min_words_vertical)
                                                 : words_to_edges_h(words, s.min_words_horizontal);
  }
  out.insert(out.end(), found.begin(), found.end());
}

}  // namespace

TableFinder TableFinder::from_objects(std::vector<CharObj> chars, std::vector<EdgeObj> edges,
                                      const PageGeometry& geometry, const TableSettings& settings,
                                      const ArenaLookup& arena) {
  return TableFinder(settings, std::move(chars), std::move(edges), arena, geometry.page_bbox);
}

std::vector<EdgeObj> TableFinder::get_edges() const {
  std::vector<WordObj> words;
  if (settings_.vertical_strategy == kText || settings_.horizontal_strategy == kText) {
    words = extract_words(chars_, settings_.text_settings, *arena_);
  }
  std::vector<EdgeObj> out;
  // merge_edges sorts by orientation and position but keeps input order within a group, so this
  // order decides which edge's fields a join keeps when starts are equal.
  append_strategy(out, settings_.vertical_strategy, Orientation::Vertical, *this, words);
  append_explicit(out, settings_.explicit_vertical_lines, Orientation::Vertical, page_bbox_);
  append_strategy(out, settings_.horizontal_strategy, Orientation::Horizontal, *this, words);
  append_explicit(out, settings_.explicit_horizontal_lines, Orientation::Horizontal, page_bbox_);
  return out;
}

std::vector<Table> TableFinder::find_tables() const {
  // Length filtering follows joining, so short pieces that join into a long enough line are kept.
  std::vector<EdgeObj> edges =
      merge_edges(get_edges(), settings_.snap_x_tolerance, settings_.snap_y_tolerance,
                  settings_.join_x_tolerance, settings_.join_y_tolerance);
  edges = filter_edges(std::move(edges), std::nullopt, std::nullopt, settings_.edge_min_length);
  const SweepResult swept = edges_to_intersections(edges, settings_.intersection_x_tolerance,
                                                   settings_.intersection_y_tolerance);
  std::vector<BBox> cells = intersections_to_cells(swept.store, swept.intersections);

  std::vector<Table> tables;
  // Each group of cells from cells_to_tables becomes one table, in the order given.
  for (std::vector<BBox>& group : cells_to_tables(std::move(cells))) {
    tables.push_back(Table{std::move(group)});
  }
  return tables;
}

std::vector<TableText> extract_tables_from_objects(std::vector<CharObj> chars,
                                                   std::vector<EdgeObj> edges,
                                                   const PageGeometry& geometry,
                                                   const TableSettings& settings,
                                                   const ArenaLookup& arena) {
  const TableFinder finder =
      TableFinder::from_objects(std::move(chars), std::move(edges), geometry, settings, arena);
  std::vector<Table> tables = finder.find_tables();
  // A table is tested whole against the page box; one that only touches the box's side has no
  // positive overlap and is removed.
  if (geometry.force_crop) {
    std::erase_if(tables, [&](const Table& t) {
      return !bbox_overlap_strict(t.bbox(), finder.page_bbox());
    });
  }

  std::vector<TableText> out;
  // With no tables left, the character index is never built.
  if (tables.empty()) return out;
  // The characters are sorted by height once for all the tables of the page.
  const CharCentreIndex index(finder.chars());
  out.reserve(tables.size());
  // Each table gets all the page's characters plus the shared index; results follow the table
  // order.
  for (const Table& t : tables) {
    out.push_back(t.extract(finder.chars(), index, settings.text_settings, arena));
  }
  return out;
}

}  // namespace veltrin::table
