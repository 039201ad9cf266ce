#include "core/layout/table/sweep_buckets.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/utils/saturate.hpp"

namespace veltrin::table {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::size_t kMaxWord = std::numeric_limits<std::size_t>::max();

std::size_t saturating_increment(std::size_t n) { return n == kMaxWord ? n : n + 1; }

// floor(span / width) + 1 as a bucket count; a negative or NaN quotient counts as 0.
std::size_t count_for(double span, double width) {
  return saturating_increment(saturating_cast<std::size_t>(std::floor(span / width)));
}

}  // namespace

bool sweeps_vertical(const EdgeObj& edge) { return std::isfinite(edge.x0); }

std::optional<BucketParams> bucket_params_for_edges(std::span<const EdgeObj> vertical,
                                                    double x_tol) {
  std::size_t n = 0;
  double min_x = kInf;
  double max_x = -kInf;
  for (const EdgeObj& e : vertical) {
    if (!sweeps_vertical(e)) continue;
    ++n;
    min_x = std::fmin(min_x, e.x0);
    max_x = std::fmax(max_x, e.x0);
  }
  if (n == 0) return std::nullopt;

  BucketParams params;
  params.origin = min_x - x_tol;
  double span = (x_tol + max_x) - params.origin;
  if (!(span >= 0.0)) span = 0.0;
  const double edges = static_cast<double>(n);

  if (x_tol > 0.0) {
    params.width = std::fmax(x_tol + x_tol, 1e-6);
    if (params.width == kInf) return std::nullopt;
  }
  // A range too wide to measure in doubles cannot be sliced: one bucket holds every edge.
  if (span == kInf) return params;
  if (!(x_tol > 0.0)) params.width = std::fmax(span / edges, 1.0);

  params.count = count_for(span, params.width);
  // A tiny tolerance over a wide page would ask for a bucket per 1e-6 units: widen the buckets
  // until there is at most one per edge plus one. Wider buckets only mean more lanes tested.
  const std::size_t limit = saturating_increment(n);
  if (params.count > limit) {
    params.width = std::fmax(params.width, span / edges);
    params.count = std::min(count_for(span, params.width), limit);
  }
  return params;
}

std::size_t bucket_index(const BucketParams& params, double x) {
  if (x <= params.origin || std::isnan(x)) return 0;
  const double q = std::floor((x - params.origin) / params.width);
  // x lies right of the origin, so q is never negative; +infinity (x - origin overflowed, or x
  // itself is infinite) is further right than every bucket.
  if (q == kInf) return params.count - 1;
  if (!std::isfinite(q)) return 0;
  const std::int64_t i = saturating_cast<std::int64_t>(q);
  if (i < 0) return 0;
  return std::min(static_cast<std::size_t>(i), params.count - 1);
}

std::pair<std::size_t, std::size_t> bucket_range(const BucketParams& params, double x_min,
                                                 double x_max) {
  const std::size_t a = bucket_index(params, x_min);
  const std::size_t b = bucket_index(params, x_max);
  return {std::min(a, b), std::max(a, b)};
}

}  // namespace veltrin::table
