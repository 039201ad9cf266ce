/*
 * Turns words into invisible ruling lines for text-based table detection. Both functions cluster
 * word pointers by one coordinate with tolerance 1 through cluster_objects. They keep clusters of
 * at least word_threshold words and make EdgeObj records tagged kWordEdge from their bounding
 * boxes. All horizontal edges share the widest x extent of the kept clusters, and all vertical
 * edges share the tallest vertical extent.
 */
#include "core/layout/table/word_edges.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/layout/table/cluster.hpp"
#include "core/layout/table/float_key.hpp"

namespace veltrin::table {
namespace {

using WordGroup = std::vector<const WordObj*>;

// Infinite starting values let the first box set every minimum and maximum.
constexpr double kInf = std::numeric_limits<double>::infinity();
// How far apart words may be and still line up.
constexpr double kWordClusterTolerance = 1.0;

// Words are grouped by pointer: the edges need only their coordinates, not copies of the text.
template <typename KeyFn>
std::vector<WordGroup> cluster_words(const std::vector<const WordObj*>& words, KeyFn key) {
  return cluster_objects(
      words, [&key](const WordObj* w) { return key(*w); }, kWordClusterTolerance, false);
}

// The pointers refer into the caller's span, which must outlive the clusters built from them.
std::vector<const WordObj*> pointers(std::span<const WordObj> words) {
  std::vector<const WordObj*> out;
  out.reserve(words.size());
  for (const WordObj& w : words) out.push_back(&w);
  return out;
}

// The fifth field is x1 - x0 for horizontal edges and the sixth is bottom - top for vertical ones;
// the other is 0.
EdgeObj word_edge(double x0, double x1, double top, double bottom, Orientation orientation) {
  return EdgeObj{x0, x1, top, bottom, orientation == Orientation::Horizontal ? x1 - x0 : 0.0,
                 orientation == Orientation::Vertical ? bottom - top : 0.0, orientation,
                 kWordEdge};
}

}  // namespace

std::vector<EdgeObj> words_to_edges_h(std::span<const WordObj> words, std::size_t word_threshold) {
  const std::vector<WordGroup> clusters =
      cluster_words(pointers(words), [](const WordObj& w) { return w.top; });

  std::vector<BBox> boxes;
  for (const WordGroup& cluster : clusters) {
    // A threshold of 0 or 1 keeps every cluster.
    if (cluster.size() >= word_threshold) boxes.push_back(bbox_from_words(cluster));
  }
  std::vector<EdgeObj> edges;
  // No qualifying cluster gives no edges.
  if (boxes.empty()) return edges;

  double min_x0 = kInf;
  double max_x1 = -kInf;
  for (const BBox& box : boxes) {
    // std::fmin and std::fmax return the other argument when one is NaN, so a NaN coordinate does
    // not spoil the extent.
    min_x0 = std::fmin(min_x0, box.x0);
    max_x1 = std::fmax(max_x1, box.x1);
  }
  edges.reserve(boxes.size() * 2);
  for (const BBox& box : boxes) {
    // Example: clusters with tops 10 and 30, bottoms 20 and 40, spanning x 50 to 300 overall give
    // four edges, all from 50 to 300, at 10, 20, 30 and 40.
    edges.push_back(word_edge(min_x0, max_x1, box.top, box.top, Orientation::Horizontal));
    edges.push_back(word_edge(min_x0, max_x1, box.bottom, box.bottom, Orientation::Horizontal));
  }
  return edges;
}

std::vector<EdgeObj> words_to_edges_v(std::span<const WordObj> words, std::size_t word_threshold) {
  const std::vector<const WordObj*> ptrs = pointers(words);
  // The same words are clustered three times and the results concatenated, so one word may sit in
  // up to three clusters.
  std::vector<WordGroup> clusters = cluster_words(ptrs, [](const WordObj& w) { return w.x0; });
  for (auto key : {+[](const WordObj& w) { return w.x1; },
                   +[](const WordObj& w) { return (w.x0 + w.x1) / 2.0; }}) {
    std::vector<WordGroup> more = cluster_words(ptrs, key);
    clusters.insert(clusters.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
  }
  // Larger clusters first, so that where two overlap the one with more words wins.
  std::stable_sort(clusters.begin(), clusters.end(),
                   [](const WordGroup& a, const WordGroup& b) { return a.size() > b.size(); });

  std::vector<BBox> kept;
  for (const WordGroup& cluster : clusters) {
    if (cluster.size() < word_threshold) continue;
    const BBox box = bbox_from_words(cluster);
    // Touching along a side counts: two columns that share a border are one column.
    const bool overlaps = std::any_of(kept.begin(), kept.end(), [&box](const BBox& other) {
      return bbox_overlap(box, other).has_value();
    });
    if (!overlaps) kept.push_back(box);
  }
  std::vector<EdgeObj> edges;
  if (kept.empty()) return edges;

  // f64_less orders the boxes as sort_words_along orders its keys, so the edges come left to
  // right.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const BBox& a, const BBox& b) { return f64_less(a.x0, b.x0); });
  double max_x1 = -kInf;
  double min_top = kInf;
  double max_bottom = -kInf;
  for (const BBox& box : kept) {
    max_x1 = std::fmax(max_x1, box.x1);
    min_top = std::fmin(min_top, box.top);
    max_bottom = std::fmax(max_bottom, box.bottom);
  }
  edges.reserve(kept.size() + 1);
  for (const BBox& box : kept) {
    // Example: kept boxes spanning x 10 to 40 and 60 to 90 give edges at 10 and 60, then the
    // closing one at 90.
    edges.push_back(word_edge(box.x0, box.x0, min_top, max_bottom, Orientation::Vertical));
  }
  // Without this closing edge, the rightmost column would have no right border.
  edges.push_back(word_edge(max_x1, max_x1, min_top, max_bottom, Orientation::Vertical));
  return edges;
}

}  // namespace veltrin::table
