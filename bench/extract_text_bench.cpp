// Whole-document text extraction: a generated 200-page document, the 117-page book of the
// corpus and the 1,611-page book, each on one thread and on all threads, in pages per second.
#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "bench_files.hpp"
#include "bench_timing.hpp"
#include "core/api/extract_text.hpp"
#include "core/api/options.hpp"
#include "core/document/catalog.hpp"
#include "core/document/page_index.hpp"
#include "text_document.hpp"

namespace {

using veltrin::PDFDocument;

// Best of `rounds` runs.
void measure(const char* what, const std::string& bytes, int rounds) {
  auto doc = PDFDocument::new_with_cache(veltrin::as_bytes(bytes), "", 1024);
  if (!doc) {
    std::fprintf(stderr, "%s: open failed: %s\n", what, doc.error().message().c_str());
    return;
  }
  const std::size_t pages = (*doc)->page_index().len();
  for (const bool one_thread : {true, false}) {
    std::optional<tbb::global_control> limit;
    if (one_thread) limit.emplace(tbb::global_control::max_allowed_parallelism, 1);
    double best = 1e300;
    std::size_t chars = 0;
    for (int r = 0; r < rounds; ++r) {
      // A fresh document each round, so that no round profits from the caches of the last.
      auto fresh = PDFDocument::new_with_cache(veltrin::as_bytes(bytes), "", 1024);
      const double s = veltrin::bench::seconds([&] {
        auto text = veltrin::extract_text_with_document(*fresh, veltrin::ExtractOptions{});
        chars = text ? text->size() : 0;
      });
      best = std::min(best, s);
    }
    std::printf("%-28s %-11s %4zu pages %9zu bytes of text %8.1f ms %8.1f pages/s\n", what,
                one_thread ? "one thread" : "all threads", pages, chars, best * 1000.0,
                static_cast<double>(pages) / best);
  }
}

}  // namespace

int main() {
  std::printf("threads available: %zu\n", veltrin::default_thread_count());
  measure("generated document", veltrin::bench::text_document(200), 5);
  const std::string book = std::string(VELTRIN_CORPUS_DIR) + "/GeoTopo-komprimiert.pdf";
  if (auto bytes = veltrin::bench::read_file(book)) {
    measure("GeoTopo-komprimiert.pdf", *bytes, 3);
  } else {
    std::printf("%s not found\n", book.c_str());
  }
  const std::string long_book = std::string(VELTRIN_BOOKS_DIR) + "/source3.pdf";
  if (auto bytes = veltrin::bench::read_file(long_book)) {
    measure("source3.pdf", *bytes, 1);
  } else {
    std::printf("%s not found\n", long_book.c_str());
  }
  return 0;
}
