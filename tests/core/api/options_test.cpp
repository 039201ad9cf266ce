// Defaults of the whole-document options and the size of the thread pool.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <string>

#include "core/api/options.hpp"
#include "core/api/utf8_check.hpp"

namespace veltrin {
namespace {

TEST(ExtractOptions, Defaults) {
  const ExtractOptions options;
  EXPECT_EQ(options.password, "");
  EXPECT_FALSE(options.page_numbers.has_value());
  EXPECT_EQ(options.maxpages, 0U);
  EXPECT_TRUE(options.caching);
  EXPECT_FALSE(options.laparams.has_value());

  // With no laparams in the options, the defaults checked below are returned.
  const LAParams params = laparams_or_default(options);
  EXPECT_EQ(params.line_overlap, 0.5);
  EXPECT_EQ(params.char_margin, 2.0);
  EXPECT_EQ(params.line_margin, 0.5);
  EXPECT_EQ(params.word_margin, 0.1);
  EXPECT_EQ(params.boxes_flow, 0.5);
  EXPECT_FALSE(params.detect_vertical);
  EXPECT_FALSE(params.all_texts);

  ExtractOptions given;
  given.laparams = LAParams::create(1, 2, 3, 4, std::nullopt, true, true).value();
  // Given laparams are returned as they are, not merged with the defaults.
  EXPECT_EQ(laparams_or_default(given), *given.laparams);

  // The caching flag maps to a cache capacity: 1024 when on, 0 when off.
  EXPECT_EQ(cache_capacity(true), 1024U);
  EXPECT_EQ(cache_capacity(false), 0U);
}

TEST(ThreadCount, IsTheProcessorsOfTheAffinityMask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Pid 0 reads the calling thread's affinity mask; the call returns 0 on success.
  ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
  // The count follows the processors this process may run on, not every processor of the machine.
  EXPECT_EQ(default_thread_count(), static_cast<std::size_t>(CPU_COUNT(&set)));
  // Run under "taskset -c 0" by the single-processor test of this area.
  if (const char* expected = std::getenv("VELTRIN_EXPECT_THREADS")) {
    // The variable is set only by the single-processor run; std::stoul throws if it holds no
    // number.
    EXPECT_EQ(default_thread_count(), std::stoul(expected));
  }
}

TEST(Utf8Check, ReportsTheFirstBrokenSequence) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> expected;
  };
  // A sequence cut off by the end of input is reported as incomplete, while one cut off by another
  // byte is reported as invalid with the bytes it did have.
  const std::vector<Case> cases = {
      {"ascii and every length", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", std::nullopt},
      {"empty", "", std::nullopt},
      {"a stray continuation byte", "ab\x80", "invalid utf-8 sequence of 1 bytes from index 2"},
      {"an overlong lead", "\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"a lead without its continuation", "x\xE2\x82y",
       "invalid utf-8 sequence of 2 bytes from index 1"},
      {"a surrogate", "\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"cut short at the end", "ok\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 2"},
      {"a lead that cannot lead, at the end", "ok\xFF",
       "invalid utf-8 sequence of 1 bytes from index 2"},
  };
  // Each case is labelled with its description so a failure names the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8_error(as_bytes(c.bytes)), c.expected);
  }
}

}  // namespace
}  // namespace veltrin
