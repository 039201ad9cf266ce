// The "text" strategy's invisible ruling lines: where enough words line up, their text lines
// give horizontal edges and their columns vertical ones.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/layout/table/records.hpp"

namespace veltrin::table {

// Words are clustered by top (tolerance 1). Each cluster of at least `word_threshold` words
// gives an edge along its top and one along its bottom, every edge spanning the full width of
// all kept clusters.
std::vector<EdgeObj> words_to_edges_h(std::span<const WordObj> words, std::size_t word_threshold);

// Words are clustered by x0, by x1 and by their centre (tolerance 1). Clusters of at least
// `word_threshold` words, largest first, give column boxes; a box that overlaps or touches one
// kept before it is dropped. Each kept box gives an edge at its left side, plus one closing
// edge at the greatest right side; all edges share one vertical extent.
std::vector<EdgeObj> words_to_edges_v(std::span<const WordObj> words, std::size_t word_threshold);

}  // namespace veltrin::table
