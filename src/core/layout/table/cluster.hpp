// One-dimensional clustering: values are sorted, and a value joins the cluster of the value
// before it when it exceeds that value by at most the tolerance. Clusters chain, so one may
// span far more than the tolerance as long as no gap between neighbours exceeds it. Snapping,
// the text strategy and word and text assembly all group objects this way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/layout/table/bbox.hpp"
#include "core/layout/table/float_key.hpp"
#include "core/layout/table/records.hpp"

namespace veltrin::table {

// Clusters of one call are numbered 0, 1, 2, ... in ascending order of their values.
using ClusterId = std::size_t;
using ClusterMap = std::unordered_map<KeyF64, ClusterId>;

// The values in ascending order (NaN last), cut into clusters. A tolerance of 0 gives one
// cluster per value; a comparison with a NaN fails, so a NaN stands alone.
std::vector<std::vector<double>> cluster_list(std::vector<double> xs, double tolerance);

// The cluster id of every value. Repeats are clustered once; all NaNs share the key of the NaN
// clustered last.
ClusterMap make_cluster_dict(std::vector<double> values, double tolerance);

// The objects grouped by the clusters of key_fn(object). Without preserve_order there is one
// group per cluster in ascending order, each holding its objects in input order. With it the
// groups follow the input: a cluster whose objects are not neighbours there comes back as
// several groups. The result holds copies; T may be a pointer to group objects without copying.
template <typename T, typename KeyFn>
std::vector<std::vector<T>> cluster_objects(std::span<const T> xs, KeyFn key_fn, double tolerance,
                                            bool preserve_order) {
  std::vector<double> values;
  values.reserve(xs.size());
  for (const T& x : xs) values.push_back(key_fn(x));

  const ClusterMap map = make_cluster_dict(values, tolerance);
  std::vector<std::pair<ClusterId, const T*>> pairs;
  pairs.reserve(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const auto it = map.find(key_f64(values[i]));
    pairs.emplace_back(it == map.end() ? 0 : it->second, &xs[i]);
  }
  if (!preserve_order) {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  std::vector<std::vector<T>> groups;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i == 0 || pairs[i].first != pairs[i - 1].first) groups.emplace_back();
    groups.back().push_back(*pairs[i].second);
  }
  return groups;
}

template <typename T, typename KeyFn>
std::vector<std::vector<T>> cluster_objects(const std::vector<T>& xs, KeyFn key_fn,
                                            double tolerance, bool preserve_order) {
  return cluster_objects(std::span<const T>(xs), std::move(key_fn), tolerance, preserve_order);
}

// The box around all the words: least x0 and top, greatest x1 and bottom, NaN ignored. No words
// give (+inf, +inf, -inf, -inf).
BBox bbox_from_words(std::span<const WordObj> words);
// The same for words held by pointer, as the text strategy groups them.
BBox bbox_from_words(std::span<const WordObj* const> words);

}  // namespace veltrin::table
