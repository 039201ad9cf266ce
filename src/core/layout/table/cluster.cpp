/*
 * Groups numbers into clusters and finds the box around a set of words. cluster_list sorts the
 * values and chains each onto the previous one's cluster while it lies within the tolerance.
 * make_cluster_dict drops exact repeats, clusters what is left, and maps each value's key_f64 to
 * its cluster's index. bbox_from_words accepts words or pointers to words.
 */
#include "core/layout/table/cluster.hpp"

#include <cmath>
#include <limits>

namespace veltrin::table {
namespace {

void sort_values(std::vector<double>& xs) {
  // Stable, so values that compare equal keep their input order.
  std::stable_sort(xs.begin(), xs.end(), [](double a, double b) { return f64_less(a, b); });
}

const WordObj& deref(const WordObj& word) { return word; }
const WordObj& deref(const WordObj* word) { return *word; }

template <typename Word>
BBox words_box(std::span<const Word> words) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starts inverted so the first word sets every side. With no words the box stays {inf, inf,
  // -inf, -inf}.
  BBox box{inf, inf, -inf, -inf};
  for (const Word& w : words) {
    const WordObj& word = deref(w);
    box.x0 = std::fmin(box.x0, word.x0);
    box.top = std::fmin(box.top, word.top);
    box.x1 = std::fmax(box.x1, word.x1);
    box.bottom = std::fmax(box.bottom, word.bottom);
  }
  return box;
}

}  // namespace

std::vector<std::vector<double>> cluster_list(std::vector<double> xs, double tolerance) {
  sort_values(xs);
  std::vector<std::vector<double>> clusters;
  // With a zero tolerance, even equal values stay apart: [1, 1] gives [[1], [1]].
  if (tolerance == 0.0 || xs.size() < 2) {
    clusters.reserve(xs.size());
    for (double x : xs) clusters.push_back({x});
    return clusters;
  }
  clusters.push_back({xs[0]});
  for (std::size_t i = 1; i < xs.size(); ++i) {
    // The bound is formed in double precision first: 0.1 and 0.3 chain under 0.2, but 0.7 and
    // 0.8 do not under 0.1.
    const double bound = xs[i - 1] + tolerance;
    // Each value is compared with the previous value, not with the cluster's first. With tolerance
    // 1, the values 0, 0.9 and 1.8 form one cluster even though the ends are 1.8 apart.
    if (xs[i] <= bound) {
      clusters.back().push_back(xs[i]);
    } else {
      clusters.push_back({xs[i]});
    }
  }
  return clusters;
}

ClusterMap make_cluster_dict(std::vector<double> values, double tolerance) {
  sort_values(values);
  // Only an exact zero difference is a repeat: two NaNs or two equal infinities differ by NaN
  // and both stay.
  std::vector<double> distinct;
  distinct.reserve(values.size());
  for (double v : values) {
    if (distinct.empty() || v - distinct.back() != 0.0) distinct.push_back(v);
  }

  ClusterMap map;
  map.reserve(distinct.size());
  const std::vector<std::vector<double>> clusters = cluster_list(std::move(distinct), tolerance);
  // Ids number the clusters from 0 in ascending value order.
  for (ClusterId id = 0; id < clusters.size(); ++id) {
    // If two kept values map to the same key, the later cluster's id replaces the earlier one.
    for (double v : clusters[id]) map.insert_or_assign(key_f64(v), id);
  }
  return map;
}

BBox bbox_from_words(std::span<const WordObj> words) { return words_box(words); }

BBox bbox_from_words(std::span<const WordObj* const> words) { return words_box(words); }

}  // namespace veltrin::table
