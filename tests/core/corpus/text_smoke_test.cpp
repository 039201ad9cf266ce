// Every file of the sample collection becomes text without a crash (run it under the sanitizers
// too), and the text does not depend on the caches, on the number of threads or on whether the
// analysed pages keep their groups.
#include <gtest/gtest.h>

#include <oneapi/tbb/global_control.h>

#include <string>

#include "core/api/extract_text.hpp"
#include "core/api/page_order.hpp"
#include "core/api/process_page.hpp"
#include "core/converter/text.hpp"
#include "core/document/page_index.hpp"
#include "core/interp/resource_manager.hpp"
#include "support/corpus_support.hpp"

namespace veltrin {
namespace {

// Every page in turn through an aggregator that keeps the groups, as the page-by-page callers
// use it, written as extract_text writes it.
std::string text_with_groups_kept(const PDFDocument::Ptr& doc) {
  const LAParams laparams = default_laparams();
  std::string out;
  PageArena arena;
  for (std::size_t i = 0; i < doc->page_index().len(); ++i) {
    auto page = PDFPage::get_page_by_index(*doc, i);
    if (!page) return "page " + std::to_string(i) + ": " + page.error().message();
    arena.reset();
    PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(true);
    PDFPageAggregator aggregator(laparams, page_id_of(i), arena);
    LTPage ltpage = process_page_taking_result(*page, aggregator, rsrcmgr, doc);
    Bytes text;
    TextConverter<ByteBufferSink> converter(ByteBufferSink(text), "utf-8", 1, laparams, false);
    converter.receive_layout(std::move(ltpage));
    out.append(text.begin(), text.end());
  }
  return out;
}

TEST(CorpusText, EveryFileGivesTheSameTextWithCachesOffAndOnOneThread) {
  const auto files = testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the project";
  std::size_t bytes = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    auto cached = testing::open_corpus_file(path, 1024);
    auto uncached = testing::open_corpus_file(path, 0);
    ASSERT_TRUE(cached.has_value() && uncached.has_value());
    const Result<std::string> text = extract_text_with_document(*cached, ExtractOptions{});
    ASSERT_TRUE(text.has_value()) << text.error().message();
    bytes += text->size();
    ExtractOptions no_caching;
    no_caching.caching = false;
    EXPECT_EQ(extract_text_with_document(*uncached, no_caching), text);
    const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
    EXPECT_EQ(extract_text_with_document(*cached, ExtractOptions{}), text);
    EXPECT_EQ(text_with_groups_kept(*cached), *text);
  }
  EXPECT_GT(bytes, 100000U);
}

}  // namespace
}  // namespace veltrin
