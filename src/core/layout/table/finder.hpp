// The table finder: one page's characters and edges in, the page's tables out as rows of cell
// texts. Edges come from the two strategies ("lines", "lines_strict", "text"; names compared
// exactly) and from explicitly given lines; they are snapped, joined and filtered, their
// intersections give cells and the cells tables, and every table's cells are read as text.
#pragma once

#include <utility>
#include <vector>

#include "core/layout/arena.hpp"
#include "core/layout/table/bbox.hpp"
#include "core/layout/table/records.hpp"
#include "core/layout/table/settings.hpp"
#include "core/layout/table/table.hpp"

namespace veltrin::table {

class TableFinder {
 public:
  // Takes over the characters and edges, copies the settings and borrows the arena, which must
  // outlive the finder and is only read. The page box is geometry.page_bbox.
  static TableFinder from_objects(std::vector<CharObj> chars, std::vector<EdgeObj> edges,
                                  const PageGeometry& geometry, const TableSettings& settings,
                                  const ArenaLookup& arena);

  // The tables of the page, in the order cells_to_tables groups them.
  std::vector<Table> find_tables() const;

  // The edges to merge: vertical ones (strategy, then explicit), then horizontal ones (strategy,
  // then explicit). The page's words are built once, only when a strategy is "text".
  std::vector<EdgeObj> get_edges() const;

  const TableSettings& settings() const { return settings_; }
  const std::vector<CharObj>& chars() const { return chars_; }
  const std::vector<EdgeObj>& edges() const { return edges_; }
  const ArenaLookup& arena() const { return *arena_; }
  const BBox& page_bbox() const { return page_bbox_; }

 private:
  TableFinder(TableSettings settings, std::vector<CharObj> chars, std::vector<EdgeObj> edges,
              const ArenaLookup& arena, const BBox& page_bbox)
      : settings_(std::move(settings)),
        chars_(std::move(chars)),
        edges_(std::move(edges)),
        arena_(&arena),
        page_bbox_(page_bbox) {}

  TableSettings settings_;
  std::vector<CharObj> chars_;
  std::vector<EdgeObj> edges_;
  const ArenaLookup* arena_;
  BBox page_bbox_;
};

// The page's tables as text. With geometry.force_crop, only tables whose box overlaps the page
// box with positive area are kept (whole, not clipped). Works alike for a live ArenaContext and
// a whole PageArena; never fails.
std::vector<TableText> extract_tables_from_objects(std::vector<CharObj> chars,
                                                   std::vector<EdgeObj> edges,
                                                   const PageGeometry& geometry,
                                                   const TableSettings& settings,
                                                   const ArenaLookup& arena);

}  // namespace veltrin::table
