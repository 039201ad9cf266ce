// The streams with test hooks: a fixed number of workers, a delay before each page, a worker
// that ends without delivering a page, and counters of the pages started and the threads alive.
// For tests and benchmarks only; the public entry points are these with no hooks.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/api/options.hpp"
#include "core/api/page_stream.hpp"
#include "core/api/table_stream.hpp"
#include "core/document/catalog.hpp"
#include "core/error/error.hpp"
#include "core/layout/table/settings.hpp"

namespace veltrin {

// Shared with the stream's threads, so that it can be read after the stream is gone.
struct StreamProbe {
  // Pages a worker has started on (after the claim window let it).
  std::atomic<std::size_t> pages_started = 0;
  // The producer and the workers not yet finished; 0 once every thread of the stream is done
  // with the document and the channel.
  std::atomic<std::size_t> live_threads = 0;
};

struct StreamHooks {
  // Workers instead of one per processor.
  std::optional<std::size_t> thread_count;
  // Slept before the page with this index is processed. Called from several workers at once.
  std::function<std::chrono::microseconds(std::size_t page_index)> page_delay;
  // True: the worker that claimed this page index ends there, as if its thread had died, without
  // sending anything. Called from several workers at once.
  std::function<bool(std::size_t page_index)> end_worker_at;
  std::shared_ptr<StreamProbe> probe;
};

Result<PageStream> extract_pages_stream_from_doc_internal(PDFDocument::Ptr doc,
                                                          const ExtractOptions& options,
                                                          const StreamHooks& hooks);

// The table stream after the geometry count was checked.
Result<TableStream> extract_tables_stream_from_doc_with_geometries_internal(
    PDFDocument::Ptr doc, const ExtractOptions& options, const table::TableSettings& settings,
    std::vector<table::PageGeometry> geometries, const StreamHooks& hooks);

// Every page of the stream in order; the first error instead, when one comes.
Result<std::vector<LTPage>> collect_pages(PageStream stream);

}  // namespace veltrin
