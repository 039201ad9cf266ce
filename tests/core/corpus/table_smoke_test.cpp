// The table entry points over every file of the sample collection (run it under the sanitizers
// too): no failure, the same tables with caches off and on one thread, the probe changing
// nothing for the "lines" strategies, and a single page by index giving what the whole-document
// call gives for it.
#include <gtest/gtest.h>

#include <oneapi/tbb/global_control.h>

#include <vector>

#include "core/api/extract_tables.hpp"
#include "support/corpus_support.hpp"
#include "support/page_geometries.hpp"

namespace veltrin {
namespace {

using table::PageGeometry;
using table::TableProbePolicy;
using table::TableSettings;
using table::TableText;

TEST(CorpusTables, EveryFileGivesTheSameTablesWhateverTheProbeCachesAndThreads) {
  const auto files = testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the project";
  std::size_t tables = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    auto cached = testing::open_corpus_file(path, 1024);
    auto uncached = testing::open_corpus_file(path, 0);
    ASSERT_TRUE(cached.has_value() && uncached.has_value());
    const std::vector<PageGeometry> geometries = testing::media_box_geometries(**cached);
    ASSERT_EQ(geometries.size(), (*cached)->page_index().len());

    TableSettings never;
    never.probe_policy = TableProbePolicy::Never;
    const auto all = extract_tables_with_document_geometries(*cached, {}, never, geometries);
    ASSERT_TRUE(all.has_value()) << all.error().message();
    for (const auto& page : *all) tables += page.size();

    EXPECT_EQ(extract_tables_with_document_geometries(*cached, {}, {}, geometries), all);
    ExtractOptions no_caching;
    no_caching.caching = false;
    EXPECT_EQ(extract_tables_with_document_geometries(*uncached, no_caching, {}, geometries),
              all);
    {
      const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
      EXPECT_EQ(extract_tables_with_document_geometries(*cached, {}, never, geometries), all);
    }
    if (!all->empty()) {
      const std::size_t last = all->size() - 1;
      EXPECT_EQ(extract_tables_for_page_indexed(*cached, last, geometries[last], {}, {}),
                (*all)[last]);
    }
  }
  // Some files of the collection draw tables.
  EXPECT_GT(tables, 0U);
}

}  // namespace
}  // namespace veltrin
