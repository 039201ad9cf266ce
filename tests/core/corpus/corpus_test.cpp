// Every real-world PDF of the shared sample collection opens, resolves every object, decodes every
// stream and walks its pages without a crash (run it under the sanitizers too), and what it walks
// does not depend on the object cache.
#include <gtest/gtest.h>

#include <string>

#include "support/corpus_support.hpp"

namespace veltrin {
namespace {

TEST(Corpus, EveryFileOpensResolvesAndWalksItsPages) {
  const auto files = testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the project";
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    auto doc = testing::open_corpus_file(path, 1024);
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    for (std::uint32_t objid : (*doc)->get_objids()) {
      auto obj = (*doc)->getobj_shared(objid);
      if (!obj) continue;
      if (const PDFStream* stream = (*obj)->stream_if()) {
        (void)(*doc)->decode_stream_with_objid(*stream, objid, 0);
      }
    }
    std::size_t pages = 0;
    PageIterator it = (*doc)->create_pages();
    while (auto page = it.next()) {
      if (!*page) continue;
      ++pages;
      (void)PDFPage::get_contents(**page, **doc);
    }
    EXPECT_GT(pages, 0u);
    (void)(*doc)->get_page_labels();
  }
  EXPECT_GT(files.size(), 20u);
}

TEST(Corpus, EveryFileWalksTheSamePagesWithTheCacheOnAndOff) {
  const auto files = testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the project";
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    auto cached = testing::open_corpus_file(path, 1024);
    auto uncached = testing::open_corpus_file(path, 0);
    ASSERT_TRUE(cached.has_value() && uncached.has_value());
    const auto walked = testing::walk_pages(**cached);
    EXPECT_FALSE(walked.empty());
    EXPECT_TRUE(walked == testing::walk_pages(**uncached));
    for (std::size_t i = 0; i < walked.size(); ++i) {
      auto a = (*cached)->get_page_cached(i);
      auto b = (*uncached)->get_page_cached(i);
      ASSERT_EQ(a.has_value(), b.has_value()) << i;
      if (a) {
        EXPECT_EQ((*a)->pageid, (*b)->pageid) << i;
      }
    }
  }
}

// A real 1,611-page book: far more objects than the cache keeps while its tree is walked.
TEST(Corpus, TheLongBookWalksEveryPageWithTheCacheOnAndOff) {
  const auto path = testing::corpus_book();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the book is not beside the project";
  auto cached = testing::open_corpus_file(path, 1024);
  auto uncached = testing::open_corpus_file(path, 0);
  ASSERT_TRUE(cached.has_value() && uncached.has_value());
  const auto walked = testing::walk_pages(**cached);
  ASSERT_EQ(walked.size(), 1611u);
  for (const auto& page : walked) ASSERT_EQ(page.error, "");
  EXPECT_TRUE(walked == testing::walk_pages(**uncached));
  EXPECT_EQ((*cached)->page_index().len(), 1611u);
  EXPECT_EQ((*uncached)->page_index().len(), 1611u);
}

}  // namespace
}  // namespace veltrin
