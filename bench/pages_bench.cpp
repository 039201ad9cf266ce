// Builds the page index of a generated document (a balanced tree of Pages nodes with inherited
// boxes and resources, and page labels), then fetches every page by position, walks the pages
// with the iterator, and reads all media boxes.
#include <chrono>
#include <cstdio>
#include <string>

#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "core/document/page_index.hpp"
#include "core/document/page_iterator.hpp"
#include "support/pdf_writer.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// `groups` Pages nodes of `per_group` pages each under one root.
std::string make_document(std::uint32_t groups, std::uint32_t per_group) {
  veltrin::testing::PdfWriter w;
  // Object 1 is the catalog and 2 the root Pages node. The labels are lowercase roman from page 0
  // and decimal with the prefix "p-" from page 10.
  w.object(1,
           "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >> 10 << /S /D "
           "/P (p-) >>] >> >>");
  std::string root_kids;
  // Numbers are handed out in order, each group before its pages: group 3 takes pages 4–103 when
  // per_group is 100, then group 104 follows.
  std::uint32_t next = 3;
  for (std::uint32_t g = 0; g < groups; ++g) {
    const std::uint32_t group = next++;
    root_kids += std::to_string(group) + " 0 R ";
    std::string kids;
    for (std::uint32_t p = 0; p < per_group; ++p) {
      const std::uint32_t page = next++;
      kids += std::to_string(page) + " 0 R ";
      // Each page has only Parent and Rotate, so its media box and resources can come only from
      // its group node.
      w.object(page, "<< /Type /Page /Parent " + std::to_string(group) + " 0 R /Rotate 90 >>");
    }
    // The group carries the MediaBox and Resources that its pages inherit, and its /Count equals
    // per_group.
    w.object(group, "<< /Type /Pages /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
                    "<< /F1 << /Type /Font >> >> >> /Kids [" + kids + "] /Count " +
                        std::to_string(per_group) + " >>");
  }
  // The root counts every leaf: 200 × 100 = 20,000 for the document main builds.
  w.object(2, "<< /Type /Pages /Kids [" + root_kids + "] /Count " +
                  std::to_string(groups * per_group) + " >>");
  return w.finish("/Root 1 0 R");
}

}  // namespace

int main() {
  using namespace veltrin;
  // 200 groups of 100 give the 20,000 pages that the next line prints without counting them.
  const std::string text = make_document(200, 100);
  std::printf("document: %zu bytes, 20000 pages\n", text.size());
  for (int round = 0; round < 3; ++round) {
    // A new document each round, so no round reuses the pages or caches built on the previous
    // document.
    auto doc = PDFDocument::new_with_cache(as_bytes(text), "", 1024);
    if (!doc) {
      std::fprintf(stderr, "open failed: %s\n", doc.error().message().c_str());
      return 1;
    }
    auto start = Clock::now();
    const std::size_t pages = (*doc)->page_index().len();
    const double index_ms = ms_since(start);

    start = Clock::now();
    std::size_t built = 0;
    // Only pages fetched successfully add to built, so a shortfall against pages shows failed
    // fetches.
    for (std::size_t i = 0; i < pages; ++i) built += PDFPage::get_page_by_index(**doc, i) ? 1 : 0;
    const double by_index_ms = ms_since(start);

    start = Clock::now();
    std::size_t walked = 0;
    PageIterator it = (*doc)->create_pages();
    while (auto page = it.next()) walked += *page ? 1 : 0;
    const double walk_ms = ms_since(start);

    start = Clock::now();
    // A failed page_mediaboxes call falls back to an empty vector, so it prints 0 boxes rather
    // than stopping.
    const std::size_t boxes = (*doc)->page_mediaboxes().value_or(std::vector<Rect>{}).size();
    const double boxes_ms = ms_since(start);

    std::printf("index %zu pages %7.2f ms, by position %zu %7.2f ms, walk %zu %7.2f ms, "
                "mediaboxes %zu %7.2f ms\n",
                pages, index_ms, built, by_index_ms, walked, walk_ms, boxes, boxes_ms);
  }
  return 0;
}
