// Wall-clock timing of one call, for the benchmarks.
#pragma once

#include <chrono>

namespace veltrin::bench {

// Milliseconds that f() takes.
template <typename F>
double millis(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace veltrin::bench
