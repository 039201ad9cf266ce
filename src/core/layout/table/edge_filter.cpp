/*
 * Removes in place every edge that fails the type, orientation or length test and returns the rest
 * in input order.
 */
#include "core/layout/table/edge_filter.hpp"

#include <algorithm>

namespace veltrin::table {

std::vector<EdgeObj> filter_edges(std::vector<EdgeObj> edges,
                                  std::optional<Orientation> orientation,
                                  std::optional<std::string_view> edge_type, double min_length) {
  std::erase_if(edges, [&](const EdgeObj& e) {
    if (edge_type && e.object_type != *edge_type) return true;
    if (orientation && e.orientation != orientation) return true;
    // For example, a horizontal edge 3 wide and 0 high has length 3 and is kept under a min_length
    // of 3.
    const double length = e.orientation == Orientation::Vertical ? e.height : e.width;
    return !(length >= min_length);
  });
  return edges;
}

}  // namespace veltrin::table
