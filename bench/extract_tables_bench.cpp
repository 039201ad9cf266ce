// Whole-document table extraction: a generated 200-page document (ruled tables on half the
// pages, plain text on the others) and the 1,611-page book of the corpus, under the probe
// policies Auto (pages without lines skipped after a probe) and Never (every page through the
// finder, no probe), in pages per second.
#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "bench_timing.hpp"
#include "core/api/extract_tables.hpp"
#include "core/api/options.hpp"
#include "core/document/catalog.hpp"
#include "core/document/page_index.hpp"
#include "support/doc_builder.hpp"
#include "support/page_geometries.hpp"

namespace {

using veltrin::PDFDocument;
using veltrin::table::PageGeometry;
using veltrin::table::TableProbePolicy;

// Even pages: a ruled table of 20 rows and 5 columns with a word in every cell. Odd pages: 50
// lines of text without any drawn line.
std::string make_document(int pages) {
  const char* words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"};
  std::vector<veltrin::testing::TestPage> out;
  for (int p = 0; p < pages; ++p) {
    std::string content;
    if (p % 2 == 0) {
      content = "0.5 w\n";
      for (int c = 0; c <= 5; ++c) {
        const std::string x = std::to_string(56 + 100 * c);
        content += x + " 100 m " + x + " 700 l S\n";
      }
      for (int r = 0; r <= 20; ++r) {
        const std::string y = std::to_string(100 + 30 * r);
        content += "56 " + y + " m 556 " + y + " l S\n";
      }
      for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 5; ++c) {
          content += "BT /F1 9 Tf " + std::to_string(62 + 100 * c) + " " +
                     std::to_string(110 + 30 * r) + " Td (" + words[(p + r + c) % 7] +
                     ") Tj ET\n";
        }
      }
    } else {
      for (int line = 0; line < 50; ++line) {
        content += "BT /F1 10 Tf 60 " + std::to_string(730 - 13 * line) + " Td (";
        for (int k = 0; k < 8; ++k) content += std::string(words[(p + line + k) % 7]) + " ";
        content += ") Tj ET\n";
      }
    }
    out.push_back({content});
  }
  return veltrin::testing::build_document(out);
}

// Best of `rounds` runs, each on a freshly opened document.
void measure(const char* what, const std::string& bytes, int rounds, bool with_one_thread) {
  auto doc = PDFDocument::new_with_cache(veltrin::as_bytes(bytes), "", 1024);
  if (!doc) {
    std::fprintf(stderr, "%s: open failed: %s\n", what, doc.error().message().c_str());
    return;
  }
  const std::size_t pages = (*doc)->page_index().len();
  const std::vector<PageGeometry> geometries = veltrin::testing::media_box_geometries(**doc);
  for (const TableProbePolicy policy : {TableProbePolicy::Auto, TableProbePolicy::Never}) {
    for (const bool one_thread : {true, false}) {
      if (one_thread && !with_one_thread) continue;
      std::optional<tbb::global_control> limit;
      if (one_thread) limit.emplace(tbb::global_control::max_allowed_parallelism, 1);
      veltrin::table::TableSettings settings;
      settings.probe_policy = policy;
      double best = 1e300;
      std::size_t tables = 0;
      for (int r = 0; r < rounds; ++r) {
        auto fresh = PDFDocument::new_with_cache(veltrin::as_bytes(bytes), "", 1024);
        const double s = veltrin::bench::seconds([&] {
          auto result = veltrin::extract_tables_with_document_geometries(
              *fresh, veltrin::ExtractOptions{}, settings, geometries);
          tables = 0;
          if (result) {
            for (const auto& page : *result) tables += page.size();
          }
        });
        best = std::min(best, s);
      }
      std::printf("%-20s %-6s %-11s %4zu pages %5zu tables %9.1f ms %8.1f pages/s\n", what,
                  policy == TableProbePolicy::Auto ? "Auto" : "Never",
                  one_thread ? "one thread" : "all threads", pages, tables, best * 1000.0,
                  static_cast<double>(pages) / best);
    }
  }
}

}  // namespace

int main() {
  std::printf("threads available: %zu\n", veltrin::default_thread_count());
  measure("generated document", make_document(200), 3, true);
  const std::string long_book = std::string(VELTRIN_BOOKS_DIR) + "/source3.pdf";
  if (auto bytes = veltrin::bench::read_file(long_book)) {
    measure("source3.pdf", *bytes, 1, false);
  } else {
    std::printf("%s not found\n", long_book.c_str());
  }
  return 0;
}
