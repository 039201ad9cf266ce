// Replaces the global operator new with one that counts calls and the bytes held, so a test or
// benchmark can show that a path allocates nothing, or how much it holds at most. It defines the
// replacement functions: include it in exactly one source file of an executable.
//
// The counting operator new hands out malloc'ed memory and its delete frees it; g++ cannot see
// that they pair up once they are inlined into new-expressions.
#pragma once
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace veltrin::testing {
inline std::atomic<std::size_t> g_allocations{0};
inline std::atomic<std::size_t> g_live_bytes{0};
inline std::atomic<std::size_t> g_peak_bytes{0};
// Heap allocations made so far by the whole program.
inline std::size_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
// Bytes that operator new has handed out and that are not freed yet.
inline std::size_t live_bytes() { return g_live_bytes.load(std::memory_order_relaxed); }
// The most bytes held at once since the last reset_peak().
inline std::size_t peak_bytes() { return g_peak_bytes.load(std::memory_order_relaxed); }
inline void reset_peak() { g_peak_bytes.store(live_bytes(), std::memory_order_relaxed); }
}  // namespace veltrin::testing

void* operator new(std::size_t size) {
  using namespace veltrin::testing;
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const std::size_t live =
      g_live_bytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) +
      malloc_usable_size(p);
  std::size_t peak = g_peak_bytes.load(std::memory_order_relaxed);
  while (live > peak &&
         !g_peak_bytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (p != nullptr) {
    veltrin::testing::g_live_bytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  }
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
