// Everything the shared corpus gives (whole-document text, every layout item of every page, the
// tables) against the digest file kept beside this test, which the layout_digest tool made: a
// change meant to make extraction faster must leave every bit of it alone. Without the object
// cache and font caching, on one thread, the sample files give the same.
#include <gtest/gtest.h>

#include <oneapi/tbb/global_control.h>

#include <string>
#include <vector>

#include "support/corpus_support.hpp"
#include "support/layout_digest.hpp"

namespace veltrin {
namespace {

std::vector<std::string> expected_lines() {
  return testing::read_digest_lines(VELTRIN_SOURCE_DIR "/tests/core/corpus/layout_digest.txt");
}

std::vector<testing::DigestFile> sample_files() {
  std::vector<testing::DigestFile> out;
  for (const auto& path : testing::corpus_files()) {
    out.push_back({path, testing::corpus_password(path)});
  }
  return out;
}

// The lines of the files named, in file order.
std::vector<std::string> lines_of(const std::vector<std::string>& lines,
                                  const std::vector<testing::DigestFile>& files) {
  std::vector<std::string> out;
  for (const auto& file : files) {
    const std::string prefix = file.path.filename().string() + " ";
    for (const std::string& line : lines) {
      if (line.starts_with(prefix)) out.push_back(line);
    }
  }
  return out;
}

void expect_same(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]);
}

TEST(CorpusDigest, EveryFileAndTheBookGiveTheRecordedResults) {
  std::vector<testing::DigestFile> files = sample_files();
  if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the project";
  if (!testing::kSanitized && std::filesystem::exists(testing::corpus_book())) {
    files.push_back({testing::corpus_book(), ""});
  }
  const std::vector<std::string> want = expected_lines();
  ASSERT_FALSE(want.empty());
  expect_same(testing::files_digest(files, {}), lines_of(want, files));
}

TEST(CorpusDigest, CachesOffAndOneThreadGiveTheSame) {
  const std::vector<testing::DigestFile> files = sample_files();
  if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the project";
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "one thread has nothing to race with";
#endif
  const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
  testing::DigestRun run;
  run.caching = false;
  expect_same(testing::files_digest(files, run), lines_of(expected_lines(), files));
}

}  // namespace
}  // namespace veltrin
