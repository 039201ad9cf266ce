/*
 * Streams laid-out pages. The page order is computed up front, and a PageJob lambda builds each
 * page with its own resource manager and aggregator. start_stream runs that job and returns an
 * OrderedResults that hands the results out in page order. PageStream wraps that object and yields
 * only each result, not its index. collect_pages drains a stream into a vector and stops at the
 * first error; extract_pages_with_document is that drain over a stream of an already open
 * document.
 */
#include "core/api/page_stream.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/api/ordered_results.hpp"
#include "core/api/page_order.hpp"
#include "core/api/process_page.hpp"
#include "core/api/stream_hooks.hpp"
#include "core/api/stream_workers.hpp"
#include "core/interp/resource_manager.hpp"

namespace veltrin {

PageStream::PageStream(std::unique_ptr<OrderedResults<LTPage>> results)
    : results_(std::move(results)) {}
PageStream::PageStream(PageStream&&) noexcept = default;
PageStream& PageStream::operator=(PageStream&&) noexcept = default;
PageStream::~PageStream() = default;

std::optional<Result<LTPage>> PageStream::next() {
  // A moved-from stream holds no results object and simply reports the end.
  if (!results_) return std::nullopt;
  std::optional<StreamItem<LTPage>> item = results_->next();
  if (!item) return std::nullopt;
  return std::move(item->second);
}

Result<PageStream> extract_pages_stream_from_doc_internal(PDFDocument::Ptr doc,
                                                          const ExtractOptions& options,
                                                          const StreamHooks& hooks) {
  std::vector<std::size_t> order = build_page_order(*doc, options);
  // The layout parameters and caching flag are captured by value, so the job does not depend on
  // the options outliving this call.
  PageJob<LTPage> job = [laparams = laparams_or_default(options), caching = options.caching](
                            std::size_t index, const PDFPage& page, const PDFDocument::Ptr& doc,
                            PageArena& arena) -> Result<LTPage> {
    // Each call builds its own resource manager, so no manager is shared between pages.
    PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(caching);
    PDFPageAggregator aggregator(laparams, page_id_of(index), arena);
    return process_page_taking_result(page, aggregator, rsrcmgr, doc);
  };
  auto results = start_stream<LTPage>(std::move(doc), std::move(order), std::move(job), hooks);
  if (!results) return fail(std::move(results.error()));
  return PageStream(std::move(*results));
}

Result<PageStream> extract_pages_stream_from_doc(PDFDocument::Ptr doc,
                                                 const ExtractOptions& options) {
  return extract_pages_stream_from_doc_internal(std::move(doc), options, StreamHooks{});
}

Result<PageStream> extract_pages_stream(ByteView data,
                                        const std::optional<ExtractOptions>& options) {
  const ExtractOptions opts = options.value_or(ExtractOptions{});
  constexpr std::string_view kHeader = "%PDF-";
  // The header must be the very first bytes: no whitespace or byte-order mark before it.
  if (data.size() < 8 || !std::equal(kHeader.begin(), kHeader.end(), data.begin())) {
    return fail(PdfError::syntax("Invalid PDF header"));
  }
  Result<PDFDocument::Ptr> doc =
      PDFDocument::new_with_cache(data, opts.password, cache_capacity(opts.caching));
  if (!doc) return fail(std::move(doc.error()));
  return extract_pages_stream_from_doc(std::move(*doc), opts);
}

Result<std::vector<LTPage>> collect_pages(PageStream stream) {
  std::vector<LTPage> pages;
  // Returning on an error destroys the stream, and its results object then cancels the workers.
  while (std::optional<Result<LTPage>> item = stream.next()) {
    if (!*item) return fail(std::move(item->error()));
    pages.push_back(std::move(**item));
  }
  return pages;
}

Result<std::vector<LTPage>> extract_pages_with_document(const PDFDocument::Ptr& doc,
                                                        const ExtractOptions& options) {
  Result<PageStream> stream = extract_pages_stream_from_doc(doc, options);
  if (!stream) return fail(std::move(stream.error()));
  return collect_pages(std::move(*stream));
}

}  // namespace veltrin
