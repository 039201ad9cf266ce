// Selecting edges by type, orientation and length.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/layout/table/records.hpp"

namespace veltrin::table {

// The edges, in input order, whose object_type equals `edge_type` (when given, byte for byte),
// whose orientation equals `orientation` (when given; an edge without one fails), and whose
// length is at least `min_length`. The length is the height of a vertical edge and the width of
// any other; a NaN length or min_length fails.
std::vector<EdgeObj> filter_edges(std::vector<EdgeObj> edges,
                                  std::optional<Orientation> orientation,
                                  std::optional<std::string_view> edge_type, double min_length);

}  // namespace veltrin::table
