// Wall-clock timing shared by the benchmarks.
#pragma once

#include <chrono>

namespace veltrin::bench {

// Seconds that one call of f takes.
template <typename F>
double seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Milliseconds that one call of f takes.
template <typename F>
double millis(F&& f) {
  return 1000.0 * seconds(f);
}

}  // namespace veltrin::bench
