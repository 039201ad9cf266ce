/*
 * Builds the table stream on the shared worker loop: each worker probes its page for edges,
 * returns no tables when the policy skips it, and otherwise extracts its tables with that page's
 * geometry in the worker's arena. TableStream unwraps each ordered result into the page's index
 * and tables. The public entry checks for one geometry per page of the document before any thread
 * starts; the internal one, also used with test hooks, relies on that check.
 */
#include "core/api/table_stream.hpp"

#include <string>
#include <utility>

#include "core/api/ordered_results.hpp"
#include "core/api/page_order.hpp"
#include "core/api/page_tables.hpp"
#include "core/api/stream_hooks.hpp"
#include "core/api/stream_workers.hpp"
#include "core/api/table_probe_policy.hpp"
#include "core/document/page_index.hpp"
#include "core/layout/table/edge_probe.hpp"

namespace veltrin {

using Tables = std::vector<table::TableText>;

TableStream::TableStream(std::unique_ptr<OrderedResults<Tables>> results)
    : results_(std::move(results)) {}
TableStream::TableStream(TableStream&&) noexcept = default;
TableStream& TableStream::operator=(TableStream&&) noexcept = default;
TableStream::~TableStream() = default;

// A moved-from stream has no results and ends at once.
std::optional<Result<PageTables>> TableStream::next() {
  if (!results_) return std::nullopt;
  std::optional<StreamItem<Tables>> item = results_->next();
  if (!item) return std::nullopt;
  if (!item->second) return fail(std::move(item->second.error()));
  // item->first is the page's 0-based index in the document, not its position in the stream.
  return PageTables{item->first, std::move(*item->second)};
}

namespace {

// Example: a 3-page document with 2 geometries gives "geometry count mismatch: expected 3, got 2".
PdfError geometry_mismatch(std::size_t expected, std::size_t got) {
  return PdfError::decode("geometry count mismatch: expected " + std::to_string(expected) +
                          ", got " + std::to_string(got));
}

}  // namespace

Result<TableStream> extract_tables_stream_from_doc_with_geometries_internal(
    PDFDocument::Ptr doc, const ExtractOptions& options, const table::TableSettings& settings,
    std::vector<table::PageGeometry> geometries, const StreamHooks& hooks) {
  std::vector<std::size_t> order = build_page_order(*doc, options);
  // The job holds its own copies of the layout parameters, caching flag, settings and geometries,
  // and one job serves every worker.
  PageJob<Tables> job = [laparams = laparams_or_default(options), caching = options.caching,
                         settings, geometries = std::move(geometries)](
                            std::size_t index, const PDFPage& page, const PDFDocument::Ptr& doc,
                            PageArena& arena) -> Result<Tables> {
    // Probed whatever the policy: the probe is cheap next to the table finder.
    const bool has_edges = page_has_edges(page, doc, caching);
    if (should_skip_tables(settings.probe_policy, settings, has_edges)) return Tables{};
    // Checked before the stream starts; kept here so that a page can never read past the list.
    if (index >= geometries.size()) return fail(geometry_mismatch(index + 1, geometries.size()));
    return extract_page_tables(page, page_id_of(index), doc, geometries[index], settings,
                               laparams, caching, arena);
  };
  auto results = start_stream<Tables>(std::move(doc), std::move(order), std::move(job), hooks);
  if (!results) return fail(std::move(results.error()));
  return TableStream(std::move(*results));
}

Result<TableStream> extract_tables_stream_from_doc_with_geometries(
    PDFDocument::Ptr doc, const ExtractOptions& options, const table::TableSettings& settings,
    std::vector<table::PageGeometry> geometries) {
  // The count is the whole document's, not the selected pages': geometries are looked up by page
  // index, so a selection still needs one per page.
  const std::size_t page_count = doc->page_index().len();
  if (geometries.size() != page_count) {
    return fail(geometry_mismatch(page_count, geometries.size()));
  }
  return extract_tables_stream_from_doc_with_geometries_internal(
      std::move(doc), options, settings, std::move(geometries), StreamHooks{});
}

}  // namespace veltrin
