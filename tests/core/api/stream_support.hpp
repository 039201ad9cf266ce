// What the stream tests share: documents of numbered pages, the pages a plain one-by-one run
// gives, and waiting for a stream's threads to end.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/api/options.hpp"
#include "core/api/page_order.hpp"
#include "core/api/process_page.hpp"
#include "core/api/stream_hooks.hpp"
#include "core/document/page.hpp"
#include "core/interp/resource_manager.hpp"
#include "support/doc_builder.hpp"

namespace veltrin::testing {

// `count` pages, each with one line "Page {i}"; the pages in `broken` have no media box and
// fail in the page lookup.
inline std::string numbered_document(std::size_t count, std::vector<std::size_t> broken = {}) {
  std::vector<TestPage> pages;
  for (std::size_t i = 0; i < count; ++i) {
    TestPage page{text_line("Page " + std::to_string(i))};
    for (std::size_t b : broken) page.missing_mediabox |= b == i;
    pages.push_back(page);
  }
  return build_document(pages);
}

// The page at `index` analysed alone on this thread, as a stream's worker analyses it.
inline LTPage page_alone(const PDFDocument::Ptr& doc, std::size_t index) {
  PageArena arena;
  const PDFPage page = PDFPage::get_page_by_index(*doc, index).value();
  PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(true);
  PDFPageAggregator aggregator(default_laparams(), page_id_of(index), arena);
  return process_page_taking_result(page, aggregator, rsrcmgr, doc);
}

// Polls `done` until it holds or `limit` has passed; whether it held.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(1000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline StreamHooks probed(std::size_t threads) {
  StreamHooks hooks;
  hooks.thread_count = threads;
  hooks.probe = std::make_shared<StreamProbe>();
  return hooks;
}

inline bool threads_gone(const StreamHooks& hooks,
                         std::chrono::milliseconds limit = std::chrono::milliseconds(1000)) {
  return eventually([&] { return hooks.probe->live_threads.load() == 0; }, limit);
}

}  // namespace veltrin::testing
