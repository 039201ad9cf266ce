// The x-buckets of the intersection sweep: the page's range of vertical-edge positions cut into
// equal slices, so that a horizontal edge only tests the vertical edges in the slices its
// widened x range touches. Which pairs meet never depends on the slicing, as long as the bucket
// of a position never decreases as the position grows; the slicing only decides the speed.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "core/layout/table/records.hpp"

namespace veltrin::table {

struct BucketParams {
  double origin = 0.0;
  double width = 1.0;
  std::size_t count = 1;  // at least 1, at most the number of swept vertical edges + 1
};

// True for the vertical edges the sweep takes part in: an edge at an infinite or NaN x0 can
// meet nothing and would leave the page with no usable range of positions.
bool sweeps_vertical(const EdgeObj& edge);

// The buckets for the swept edges of `vertical` (see sweeps_vertical) under x tolerance
// `x_tol`, or none when nothing can meet: no swept edge, or buckets infinitely wide (an
// infinite, or overflowing, positive tolerance). With a positive tolerance a bucket is twice the
// tolerance wide (at least 1e-6); otherwise it is the average spacing of the edges, at least 1.
// Buckets widen so that there are never more than one per edge plus one, and a range too wide
// to measure is one bucket.
std::optional<BucketParams> bucket_params_for_edges(std::span<const EdgeObj> vertical,
                                                    double x_tol);

// The bucket of position x: 0 at or left of the origin and for NaN, the last bucket for
// positions beyond every bucket, however far.
std::size_t bucket_index(const BucketParams& params, double x);

// The first and last bucket (both included) that a range from x_min to x_max touches, in either
// order of the two ends.
std::pair<std::size_t, std::size_t> bucket_range(const BucketParams& params, double x_min,
                                                 double x_max);

}  // namespace veltrin::table
