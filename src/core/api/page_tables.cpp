/*
 * Runs one page through the table collector into an arena, gathers its characters and edges for
 * the page's geometry, and hands them with the settings to the table finder. The overload without
 * an arena makes a local one for the call; the overload with an arena lets a stream worker reuse
 * its own across pages.
 */
#include "core/api/page_tables.hpp"

#include <utility>

#include "core/api/process_page.hpp"
#include "core/interp/resource_manager.hpp"
#include "core/layout/table/collect.hpp"
#include "core/layout/table/finder.hpp"

namespace veltrin {

Result<std::vector<table::TableText>> extract_page_tables(const PDFPage& page,
                                                          std::int32_t pageid,
                                                          const PDFDocument::Ptr& doc,
                                                          const table::PageGeometry& geometry,
                                                          const table::TableSettings& settings,
                                                          const LAParams& laparams, bool caching) {
  // A local arena, released when the call returns, so each call of this overload starts from
  // nothing.
  PageArena arena;
  return extract_page_tables(page, pageid, doc, geometry, settings, laparams, caching, arena);
}

Result<std::vector<table::TableText>> extract_page_tables(const PDFPage& page,
                                                          std::int32_t pageid,
                                                          const PDFDocument::Ptr& doc,
                                                          const table::PageGeometry& geometry,
                                                          const table::TableSettings& settings,
                                                          const LAParams& laparams, bool caching,
                                                          PageArena& arena) {
  // A new resource manager for each call, so fonts it caches are not shared with other pages or
  // calls.
  PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(caching);
  // The collector writes into `arena`; the arena page taken below stays valid only until that
  // arena is reset.
  PDFTableCollector collector(laparams, pageid, arena);
  Result<ArenaPage> arena_page = process_page_arena(page, collector, rsrcmgr, doc);
  // The collector's "no result" error is passed on as it is.
  if (!arena_page) return fail(std::move(arena_page.error()));
  table::TableObjects objects = table::collect_table_objects_from_arena(*arena_page, geometry);
  // The characters and edges are moved into the finder, which is given the same arena.
  return table::extract_tables_from_objects(std::move(objects.chars), std::move(objects.edges),
                                            geometry, settings, arena);
}

}  // namespace veltrin
