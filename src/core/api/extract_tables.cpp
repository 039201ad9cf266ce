/*
 * Extracts tables either from one page looked up by its index, or from every selected page in
 * parallel on a page pool. In the parallel path each task writes only its own slot of the result
 * vector. All tasks share one FirstFailure, which keeps the first error recorded, and a task that
 * finds an error already recorded returns without starting its page. A recorded page error wins
 * over an error from the pool itself.
 */
#include "core/api/extract_tables.hpp"

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/api/page_order.hpp"
#include "core/api/page_pool.hpp"
#include "core/api/page_tables.hpp"
#include "core/api/table_probe_policy.hpp"
#include "core/document/page.hpp"
#include "core/layout/table/edge_probe.hpp"

namespace veltrin {
namespace {

// The error of the page that failed first while the pages run. Once one is recorded, pages that
// have not started yet are not worth starting: the call fails whatever they give.
class FirstFailure {
 public:
  // Acquire pairs with the release in record; the flag only lets tasks skip work early, and the
  // error itself is read under no race after the pool returns.
  bool recorded() const { return recorded_.load(std::memory_order_acquire); }

  void record(PdfError error) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Only the first error is kept; errors that concurrent pages record later are dropped.
    if (error_) return;
    error_ = std::move(error);
    recorded_.store(true, std::memory_order_release);
  }

  // Read once the pool has returned.
  std::optional<PdfError> take() { return std::move(error_); }

 private:
  std::atomic<bool> recorded_ = false;
  std::mutex mutex_;
  std::optional<PdfError> error_;
};

}  // namespace

Result<std::vector<table::TableText>> extract_tables_for_page_indexed(
    const PDFDocument::Ptr& doc, std::size_t index, const table::PageGeometry& geometry,
    const ExtractOptions& options, const table::TableSettings& settings) {
  const LAParams laparams = laparams_or_default(options);
  Result<PDFPage> page = PDFPage::get_page_by_index(*doc, index);
  if (!page) return fail(std::move(page.error()));
  return extract_page_tables(*page, page_id_of(index), doc, geometry, settings, laparams,
                             options.caching);
}

Result<std::vector<std::vector<table::TableText>>> extract_tables_with_document_geometries(
    const PDFDocument::Ptr& doc, const ExtractOptions& options,
    const table::TableSettings& settings, const std::vector<table::PageGeometry>& geometries) {
  const LAParams laparams = laparams_or_default(options);
  const std::vector<std::size_t> order = build_page_order(*doc, options);
  // Geometries are indexed by position in the order, not by page index, so the counts must match.
  // For example, page numbers {0, 5} on a 3-page document give order {0}, so exactly one geometry
  // is required.
  if (geometries.size() != order.size()) {
    return fail(PdfError::decode("geometry count mismatch: expected " +
                                 std::to_string(order.size()) + ", got " +
                                 std::to_string(geometries.size())));
  }
  Result<PagePool> pool = PagePool::create(default_thread_count());
  if (!pool) return fail(std::move(pool.error()));

  // Under Never no page is probed, and has_edges is then false when the policy is asked whether to
  // skip.
  const bool probe = settings.probe_policy != table::TableProbePolicy::Never;
  std::vector<std::vector<table::TableText>> results(order.size());
  FirstFailure failure;
  const Result<void> done = pool->for_each(order.size(), [&](std::size_t k) {
    if (failure.recorded()) return;
    const std::size_t position = order[k];
    try {
      Result<PDFPage> page = PDFPage::get_page_by_index(*doc, position);
      if (!page) return failure.record(std::move(page.error()));
      const bool has_edges = probe && page_has_edges(*page, doc, options.caching);
      if (should_skip_tables(settings.probe_policy, settings, has_edges)) return;
      Result<std::vector<table::TableText>> tables =
          extract_page_tables(*page, page_id_of(position), doc, geometries[k], settings,
                              laparams, options.caching);
      if (!tables) return failure.record(std::move(tables.error()));
      results[k] = std::move(*tables);
    } catch (const std::exception& e) {
      // Recorded like any other page failure, so that the first one still wins.
      failure.record(PdfError::decode(e.what()));
    }
  });
  // The page error is checked before the pool's result, so a page failure is what the caller sees
  // when both occur.
  if (std::optional<PdfError> error = failure.take()) return fail(std::move(*error));
  if (!done) return fail(std::move(done.error()));
  return results;
}

}  // namespace veltrin
