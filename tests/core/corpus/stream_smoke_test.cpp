// The page and table streams over real documents (run them under the sanitizers too): every file
// of the sample collection streams the pages and tables the whole-document calls give, whatever
// the caches and the number of workers; the 1,611-page book streams every page in order, and a
// stream dropped part-way through it lets go of its threads.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "api/stream_support.hpp"
#include "core/api/extract_tables.hpp"
#include "core/api/page_stream.hpp"
#include "core/api/stream_hooks.hpp"
#include "core/api/table_stream.hpp"
#include "core/document/page_index.hpp"
#include "support/corpus_support.hpp"
#include "support/page_geometries.hpp"

namespace veltrin {
namespace {

TEST(CorpusStreams, EveryFileStreamsThePagesOfTheWholeDocumentCalls) {
  const auto files = testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the project";
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    auto cached = testing::open_corpus_file(path, 1024);
    auto uncached = testing::open_corpus_file(path, 0);
    ASSERT_TRUE(cached.has_value() && uncached.has_value());
    const Result<std::vector<LTPage>> pages = extract_pages_with_document(*cached, {});
    ASSERT_TRUE(pages.has_value()) << pages.error().message();
    EXPECT_EQ(pages->size(), (*cached)->page_index().len());

    ExtractOptions no_caching;
    no_caching.caching = false;
    StreamHooks one;
    one.thread_count = 1;
    EXPECT_EQ(collect_pages(extract_pages_stream_from_doc_internal(*uncached, no_caching, one)
                                .value()),
              pages);

    const std::vector<table::PageGeometry> geometries = testing::media_box_geometries(**cached);
    const auto tables = extract_tables_with_document_geometries(*cached, {}, {}, geometries);
    ASSERT_TRUE(tables.has_value()) << tables.error().message();
    Result<TableStream> stream =
        extract_tables_stream_from_doc_with_geometries(*uncached, no_caching, {}, geometries);
    ASSERT_TRUE(stream.has_value());
    for (std::size_t i = 0; i < tables->size(); ++i) {
      std::optional<Result<PageTables>> item = stream->next();
      ASSERT_TRUE(item && *item) << "page " << i;
      EXPECT_EQ(**item, (PageTables{i, (*tables)[i]}));
    }
    EXPECT_FALSE(stream->next().has_value());
  }
}

TEST(CorpusStreams, TheBookStreamsEveryPageInOrder) {
  const auto path = testing::corpus_book();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the book is not beside the project";
  if (testing::kSanitized) GTEST_SKIP() << "the plain build streams the whole book";
  auto doc = testing::open_corpus_file(path, 1024);
  ASSERT_TRUE(doc.has_value());
  Result<PageStream> stream = extract_pages_stream_from_doc(*doc, {});
  ASSERT_TRUE(stream.has_value());
  std::size_t count = 0;
  while (std::optional<Result<LTPage>> page = stream->next()) {
    ASSERT_TRUE(*page) << page->error().message();
    ASSERT_EQ((*page)->pageid, static_cast<std::int32_t>(count + 1));
    // A sample of the pages against the same page analysed alone.
    if (count % 97 == 0) {
      EXPECT_EQ(**page, testing::page_alone(*doc, count)) << "page " << count;
    }
    ++count;
  }
  EXPECT_EQ(count, 1611U);

  // Dropped after a hundred pages, with the workers held at the window.
  StreamHooks hooks;
  hooks.probe = std::make_shared<StreamProbe>();
  {
    Result<PageStream> partial = extract_pages_stream_from_doc_internal(*doc, {}, hooks);
    ASSERT_TRUE(partial.has_value());
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(partial->next().has_value());
  }
  EXPECT_TRUE(testing::threads_gone(hooks, std::chrono::seconds(5)));
  EXPECT_LE(hooks.probe->pages_started.load(), 150U);
}

}  // namespace
}  // namespace veltrin
