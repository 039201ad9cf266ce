// The per-document cache of built pages, and the page index shared between threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "pages_support.hpp"

namespace veltrin {
namespace {

// A flat tree of `n` pages, objects 3 to n + 2.
PDFDocument::Ptr flat_document(std::uint32_t n) {
  // Page i is object i + 3 and has a MediaBox i + 1 wide. This way both the pageid and the box
  // show which position was built.
  testing::Objects objects = {{1, "<< /Pages 2 0 R >>"}};
  std::string kids;
  for (std::uint32_t i = 0; i < n; ++i) {
    kids += std::to_string(i + 3) + " 0 R ";
    objects.emplace_back(i + 3,
                         "<< /Type /Page /MediaBox [0 0 " + std::to_string(i + 1) + " 1] >>");
  }
  objects.emplace_back(2,
                       "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
  return testing::open_objects(objects);
}

// Collects the positions among the first n that currently have a cached page. get_cached_page
// gives null for a position not in the cache.
std::vector<std::size_t> cached_positions(const PDFDocument& doc, std::size_t n) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < n; ++i) {
    if (doc.get_cached_page(i)) out.push_back(i);
  }
  return out;
}

// The cache holds 64 pages. After reads of positions 0 to 64, which is 65 pages, the oldest one,
// position 0, is the one evicted.
TEST(PageCache, KeepsTheSixtyFourMostRecentlyUsedPages) {
  auto doc = flat_document(70);
  ASSERT_TRUE(doc);
  for (std::size_t i = 0; i < 65; ++i) ASSERT_TRUE(doc->get_page_cached(i).has_value()) << i;
  EXPECT_EQ(doc->get_cached_page(0), nullptr);
  EXPECT_NE(doc->get_cached_page(1), nullptr);
  EXPECT_NE(doc->get_cached_page(64), nullptr);

  // A fresh document, so the recency order starts empty.
  auto fresh = flat_document(70);
  for (std::size_t i = 0; i < 64; ++i) ASSERT_TRUE(fresh->get_page_cached(i).has_value());
  // Reading position 0 again makes it the most recent, so position 1 leaves instead.
  auto again = fresh->get_page_cached(0);
  ASSERT_TRUE(again.has_value());
  ASSERT_TRUE(fresh->get_page_cached(64).has_value());
  std::vector<std::size_t> expected = {0};
  for (std::size_t i = 2; i <= 64; ++i) expected.push_back(i);
  // Position 0 survived because it was read again; position 1 was the least recent when 64
  // arrived.
  EXPECT_EQ(cached_positions(*fresh, 70), expected);
}

// A hit returns the same shared pointer as the first build. An evicted page stays usable for
// anyone still holding it.
TEST(PageCache, HitsShareThePageAndEvictedPagesStayAlive) {
  auto doc = flat_document(66);
  ASSERT_TRUE(doc);
  auto first = doc->get_page_cached(5);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(doc->get_page_cached(5).value(), *first);
  EXPECT_EQ((*first)->mediabox, (Rect{0, 0, 6, 1}));
  // After position 5, reads of 6 to 65 (60 pages) and then 0 to 4 (5 pages) make 65 newer entries.
  // That is enough to push 5 out.
  for (std::size_t i = 6; i < 66; ++i) ASSERT_TRUE(doc->get_page_cached(i).has_value());
  for (std::size_t i = 0; i < 5; ++i) ASSERT_TRUE(doc->get_page_cached(i).has_value());
  EXPECT_EQ(doc->get_cached_page(5), nullptr);
  // Position 5 is object 8, and it is still readable through `first` after eviction.
  EXPECT_EQ((*first)->pageid, 8u);

  // A page put in by the caller replaces the entry for its position.
  auto own = std::make_shared<const PDFPage>(PDFPage{.pageid = 999});
  // The caller's page, with pageid 999, is then returned for position 3 instead of a page built
  // from the file.
  doc->cache_page(3, own);
  EXPECT_EQ(doc->get_page_cached(3).value(), own);
}

// Eight threads read every page at once. Each must see correct pages and the same page index
// object.
TEST(PageCache, ThreadsShareOneIndexAndGetEveryPage) {
  auto doc = flat_document(200);
  ASSERT_TRUE(doc);
  constexpr int kThreads = 8;
  // Each thread writes only its own slot in `indexes` and `wrong`, so no lock is needed for them.
  std::vector<const PageIndex*> indexes(kThreads);
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      indexes[t] = &doc->page_index();
      for (std::size_t k = 0; k < 200; ++k) {
        // 7 shares no factor with 200, so over k = 0 to 199 each thread visits every position
        // once, starting at an offset of t × 13. Example: for t = 1, k = 0 gives 13 and k = 1
        // gives 20.
        const std::size_t i = (k * 7 + static_cast<std::size_t>(t) * 13) % 200;
        auto page = doc->get_page_cached(i);
        // A page counts as wrong if it failed, or if its pageid or box width doesn't match its
        // position.
        if (!page || (*page)->pageid != i + 3 || (*page)->mediabox->x1 != double(i + 1)) {
          ++wrong[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    // All threads got the same address, so the index was built once and shared.
    EXPECT_EQ(indexes[t], indexes[0]);
    EXPECT_EQ(wrong[t], 0);
  }
  EXPECT_EQ(indexes[0]->len(), 200u);
}

}  // namespace
}  // namespace veltrin
