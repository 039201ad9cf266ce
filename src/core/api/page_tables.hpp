// The tables of one page: the page interpreted into a fresh arena with the table collector, its
// characters and edges collected for the page's geometry, and handed to the table finder. The
// single-page and whole-document table calls, and the table stream, are built on it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "core/error/error.hpp"
#include "core/layout/arena.hpp"
#include "core/layout/params.hpp"
#include "core/layout/table/settings.hpp"
#include "core/layout/table/table.hpp"

namespace veltrin {

// `pageid` is the id the collector gives the page; `caching` turns font caching of the page's
// resource manager on. Broken content does not fail; DecodeError "table collector produced no
// result" when the interpreter never ended the page.
Result<std::vector<table::TableText>> extract_page_tables(const PDFPage& page,
                                                          std::int32_t pageid,
                                                          const PDFDocument::Ptr& doc,
                                                          const table::PageGeometry& geometry,
                                                          const table::TableSettings& settings,
                                                          const LAParams& laparams, bool caching);

// The same in a worker's arena, which the caller has reset and does not touch until the call
// returns.
Result<std::vector<table::TableText>> extract_page_tables(const PDFPage& page,
                                                          std::int32_t pageid,
                                                          const PDFDocument::Ptr& doc,
                                                          const table::PageGeometry& geometry,
                                                          const table::TableSettings& settings,
                                                          const LAParams& laparams, bool caching,
                                                          PageArena& arena);

}  // namespace veltrin
