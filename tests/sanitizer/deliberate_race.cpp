// Races on purpose, so that the ThreadSanitizer run shows its suppressions hide nothing of ours:
// once between two threads of our own and once between two workers of a oneTBB arena, where the
// suppressed library is on every thread's stack. expect_race.cmake wants a report naming each
// racing function (the second only when two workers did meet; it says so on standard output).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/api/tbb_arena.hpp"

namespace {

int written_by_threads = 0;
int written_by_workers = 0;

__attribute__((noinline)) void race_between_threads() { written_by_threads += 1; }
__attribute__((noinline)) void race_on_tbb_workers() { written_by_workers += 1; }

}  // namespace

int main() {
  std::thread first(race_between_threads);
  std::thread second(race_between_threads);
  first.join();
  second.join();

  // Each chunk waits (a while at most) for the other, so that two workers run them.
  std::atomic<int> arrived{0};
  std::atomic<bool> met{true};
  veltrin::TbbArena arena(2);
  arena.parallel_chunks(2, [&](std::size_t, std::size_t) {
    arrived.fetch_add(1);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (arrived.load() < 2) {
      if (std::chrono::steady_clock::now() > give_up) {
        met = false;
        return;
      }
    }
    race_on_tbb_workers();
  });
  std::printf(met ? "two workers met\n" : "one worker only\n");
  return 0;
}
