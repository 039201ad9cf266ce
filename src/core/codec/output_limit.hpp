// The optional bound on what one of the simple stream decoders may produce.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>

namespace veltrin {

// Absent: no bound. Present: the decoder stops once it holds limit + 1 bytes, one more than the
// caller accepts, so the caller can tell an output that fits from one that does not without
// ever holding the whole expansion.
using OutputLimit = std::optional<std::size_t>;

// The most bytes a decoder keeps under `limit`.
inline std::size_t output_cap(OutputLimit limit) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  if (!limit) return kMax;
  return *limit == kMax ? kMax : *limit + 1;
}

}  // namespace veltrin
