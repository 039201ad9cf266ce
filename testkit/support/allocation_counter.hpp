// Replaces the global operator new with one that counts calls, so a test or benchmark can show
// that a path allocates nothing. It defines the replacement functions: include it in exactly
// one source file of an executable.
//
// The counting operator new hands out malloc'ed memory and its delete frees it; g++ cannot see
// that they pair up once they are inlined into new-expressions.
#pragma once
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace veltrin::testing {
inline std::atomic<std::size_t> g_allocations{0};
// Heap allocations made so far by the whole program.
inline std::size_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace veltrin::testing

void* operator new(std::size_t size) {
  veltrin::testing::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
