// Tables of an open document: one page by its index, or every selected page in parallel with a
// geometry for each.
#pragma once

#include <cstddef>
#include <vector>

#include "core/api/options.hpp"
#include "core/document/catalog.hpp"
#include "core/error/error.hpp"
#include "core/layout/table/settings.hpp"
#include "core/layout/table/table.hpp"

namespace veltrin {

// The tables of the page at the 0-based `index`, whatever the probe policy (the page is not
// probed). Fails with the page lookup's error (InvalidArgument "page index out of range" at or
// past the page count). The page number and the options' page selection are not used.
Result<std::vector<table::TableText>> extract_tables_for_page_indexed(
    const PDFDocument::Ptr& doc, std::size_t index, const table::PageGeometry& geometry,
    const ExtractOptions& options, const table::TableSettings& settings);

// One table list per selected page, in page order; `geometries` holds one entry per selected
// page, in the same order (DecodeError "geometry count mismatch: expected {selected}, got
// {given}" otherwise). Unless the probe policy is Never, each page is probed for ruling lines
// first, and a page the policy skips gives no tables. When pages fail, the call fails with the
// error recorded first while they run, which need not be the first in page order; pages not yet
// started by then are not processed.
Result<std::vector<std::vector<table::TableText>>> extract_tables_with_document_geometries(
    const PDFDocument::Ptr& doc, const ExtractOptions& options,
    const table::TableSettings& settings, const std::vector<table::PageGeometry>& geometries);

}  // namespace veltrin
