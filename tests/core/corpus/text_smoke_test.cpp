// Every file of the sample collection becomes text without a crash (run it under the sanitizers
// too), and the text does not depend on the caches or on the number of threads.
#include <gtest/gtest.h>

#include <oneapi/tbb/global_control.h>

#include <string>

#include "core/api/extract_text.hpp"
#include "corpus_support.hpp"

namespace veltrin {
namespace {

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
  }
  EXPECT_GT(bytes, 100000U);
}

}  // namespace
}  // namespace veltrin
