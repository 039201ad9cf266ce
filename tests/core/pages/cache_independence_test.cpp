// The page walk, the page index, cached pages and labels give the same pages whatever the object
// cache holds: off, one entry, a few, or the default with more objects than it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages_support.hpp"

namespace veltrin {
namespace {

using testing::Objects;

// A flat tree: one Pages node whose direct /Kids array lists every page. Each page names its own
// resources and content by reference, so walking fetches far more objects than the tree has.
std::string flat_book(std::uint32_t pages) {
  testing::PdfWriter w;
  std::string kids;
  for (std::uint32_t p = 0; p < pages; ++p) kids += std::to_string(10 + 3 * p) + " 0 R ";
  w.object(1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /D /St 5 >>] >> >>");
  w.object(2, "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids +
                  "] /MediaBox [0 0 612 792] >>");
  for (std::uint32_t p = 0; p < pages; ++p) {
    const std::uint32_t page = 10 + 3 * p;
    w.object(page, "<< /Type /Page /Parent 2 0 R /Resources " + std::to_string(page + 1) +
                       " 0 R /Contents " + std::to_string(page + 2) + " 0 R >>");
    w.object(page + 1, "<< /Font << /F1 << /Type /Font /BaseFont /Helvetica >> >> >>");
    w.stream(page + 2, "", "BT /F1 12 Tf (page " + std::to_string(p) + ") Tj ET");
  }
  return w.finish("/Root 1 0 R");
}

// Two levels: Pages nodes of `per_node` kids each, under one root whose /Kids is a reference.
std::string two_level_book(std::uint32_t pages, std::uint32_t per_node) {
  testing::PdfWriter w;
  const std::uint32_t nodes = (pages + per_node - 1) / per_node;
  std::string node_refs;
  for (std::uint32_t n = 0; n < nodes; ++n) node_refs += std::to_string(100000 + n) + " 0 R ";
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids 3 0 R >>");
  w.object(3, "[" + node_refs + "]");
  for (std::uint32_t n = 0; n < nodes; ++n) {
    std::string kids;
    std::uint32_t count = 0;
    for (std::uint32_t p = n * per_node; p < pages && p < (n + 1) * per_node; ++p, ++count) {
      kids += std::to_string(10 + 2 * p) + " 0 R ";
    }
    w.object(100000 + n, "<< /Type /Pages /Parent 2 0 R /Count " + std::to_string(count) +
                             " /Kids [" + kids + "] /Rotate 90 /MediaBox [0 0 300 400] >>");
  }
  for (std::uint32_t p = 0; p < pages; ++p) {
    w.object(10 + 2 * p, "<< /Type /Page /Resources " + std::to_string(11 + 2 * p) + " 0 R >>");
    w.object(11 + 2 * p, "<< /ProcSet [/PDF] >>");
  }
  return w.finish("/Root 1 0 R");
}

struct Walked {
  std::vector<testing::Seen> iterated;
  std::vector<std::uint32_t> indexed;
  std::vector<std::uint32_t> cached;
  bool operator==(const Walked&) const = default;
};

Walked walk(const std::string& text, std::size_t capacity) {
  auto doc = PDFDocument::new_with_cache(as_bytes(text), "", capacity);
  EXPECT_TRUE(doc.has_value());
  Walked out;
  if (!doc) return out;
  out.iterated = testing::iterate(**doc);
  out.indexed = testing::indexed_ids(**doc);
  for (std::size_t i = 0; i < out.indexed.size(); ++i) {
    auto page = (*doc)->get_page_cached(i);
    out.cached.push_back(page ? (*page)->pageid : 0);
  }
  return out;
}

TEST(CacheIndependence, TreesLargerThanTheCacheWalkEveryPage) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t pages;
  };
  const Case cases[] = {
      {"flat, 1,100 pages", flat_book(1100), 1100},
      {"two levels, 2,000 pages", two_level_book(2000, 50), 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Walked reference = walk(c.text, 1024);
    ASSERT_EQ(reference.iterated.size(), c.pages);
    ASSERT_EQ(reference.indexed.size(), c.pages);
    for (const testing::Seen& seen : reference.iterated) ASSERT_EQ(seen.error, "");
    for (std::size_t capacity : {std::size_t(0), std::size_t(1), std::size_t(8)}) {
      EXPECT_TRUE(walk(c.text, capacity) == reference) << "capacity " << capacity;
    }
  }
  // The flat book's labels count on from its /St.
  const Walked flat = walk(cases[0].text, 0);
  EXPECT_EQ(flat.iterated.front().label, "5");
  EXPECT_EQ(flat.iterated.back().label, "1104");
}

}  // namespace
}  // namespace veltrin
