// The page pool: every page once, a clean arena per page, no more threads than asked for, and
// exceptions turned into errors.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/api/options.hpp"
#include "core/api/page_pool.hpp"

namespace veltrin {
namespace {

struct Visit {
  std::thread::id thread;
  std::size_t used_at_start = 0;
  int calls = 0;
};

std::vector<Visit> visit_all(PagePool& pool, std::size_t count) {
  std::vector<Visit> visits(count);
  const Result<void> done = pool.for_each_page(count, [&](PageArena& arena, std::size_t i) {
    Visit& v = visits[i];
    v.thread = std::this_thread::get_id();
    v.used_at_start = arena.context().bump().used_bytes();
    ++v.calls;
    // Leave something behind for the next page of the chunk.
    (void)arena.context().bump().allocate(64, 8);
    (void)arena.intern("page " + std::to_string(i));
  });
  EXPECT_TRUE(done.has_value());
  return visits;
}

TEST(PagePool, EveryPageOnceOnACleanArena) {
  for (const std::size_t threads : {std::size_t{1}, std::size_t{4}, default_thread_count()}) {
    SCOPED_TRACE(threads);
    auto pool = PagePool::create(threads);
    ASSERT_TRUE(pool.has_value());
    EXPECT_EQ(pool->threads(), threads);
    const std::vector<Visit> visits = visit_all(*pool, 2000);
    std::set<std::thread::id> used;
    for (const Visit& v : visits) {
      EXPECT_EQ(v.calls, 1);
      EXPECT_EQ(v.used_at_start, 0U);
      used.insert(v.thread);
    }
    EXPECT_LE(used.size(), threads);
    if (threads == 1) {
      EXPECT_EQ(*used.begin(), std::this_thread::get_id());
    }
  }
}

TEST(PagePool, NoPagesNoWork) {
  auto pool = PagePool::create(2);
  ASSERT_TRUE(pool.has_value());
  int calls = 0;
  EXPECT_TRUE(pool->for_each_page(0, [&](PageArena&, std::size_t) { ++calls; }).has_value());
  EXPECT_EQ(calls, 0);
}

TEST(PagePool, AnExceptionBecomesADecodeError) {
  auto pool = PagePool::create(4);
  ASSERT_TRUE(pool.has_value());
  std::atomic<int> calls = 0;
  const Result<void> done = pool->for_each_page(100000, [&](PageArena&, std::size_t i) {
    ++calls;
    if (i == 10) throw std::runtime_error("page work failed");
  });
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().message(), "decode error: page work failed");
  // Work not yet started when the failure was seen is not done.
  EXPECT_LT(calls.load(), 100000);
}

TEST(ThreadCount, APoolOfTheDefaultSizeUsesNoMoreThreads) {
  auto pool = PagePool::create(default_thread_count());
  ASSERT_TRUE(pool.has_value());
  std::set<std::thread::id> used;
  for (const Visit& v : visit_all(*pool, 4000)) used.insert(v.thread);
  EXPECT_LE(used.size(), default_thread_count());
  // Under "taskset -c 0" everything runs on the calling thread.
  if (const char* expected = std::getenv("VELTRIN_EXPECT_THREADS")) {
    EXPECT_EQ(used.size(), std::stoul(expected));
  }
}

}  // namespace
}  // namespace veltrin
