// Pieces that both modes of text assembly share: characters picked by index, the stable sort of
// words along a direction, and the tolerance that lines are clustered with.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "core/layout/table/float_key.hpp"
#include "core/layout/table/records.hpp"
#include "core/layout/table/settings.hpp"
#include "core/layout/table/text_dir.hpp"
#include "core/utils/fatal.hpp"

namespace veltrin::table {

// References to chars[id] for each id, in the given order. Every id indexes `chars`.
inline std::vector<const CharObj*> char_refs_of_ids(std::span<const CharObj> chars,
                                                    std::span<const CharId> ids) {
  std::vector<const CharObj*> refs;
  refs.reserve(ids.size());
  for (const CharId id : ids) {
    if (id >= chars.size()) fatal_error("table text: character id out of range");
    refs.push_back(&chars[id]);
  }
  return refs;
}

// Sorts items stably by the direction's key of their word (get_line_cluster_key), NaN keys
// after every number. `word_of` gives the WordObj of an item.
template <typename Item, typename WordOf>
void sort_words_along(TextDir direction, std::vector<Item>& items, WordOf word_of) {
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    return f64_less(get_line_cluster_key(direction, word_of(a)),
                    get_line_cluster_key(direction, word_of(b)));
  });
}

// Lines stacked vertically are told apart within y_tolerance, side-by-side ones within
// x_tolerance.
inline double line_tolerance(const TextSettings& settings) {
  return is_vertical_dir(settings.line_dir) ? settings.y_tolerance : settings.x_tolerance;
}

}  // namespace veltrin::table
