/*
 * Builds shared byte buffers and clamped slices that reuse the owner, so slicing never copies
 * bytes.
 */
#include "core/model/bytes.hpp"

#include <algorithm>

namespace veltrin {

SharedBytes::SharedBytes(Bytes&& bytes) {
  auto owned = std::make_shared<const Bytes>(std::move(bytes));
  view_ = ByteView(owned->data(), owned->size());
  owner_ = std::move(owned);
}

SharedBytes SharedBytes::slice(std::size_t offset, std::size_t length) const {
  const std::size_t start = std::min(offset, size());
  // Example: size 10 and slice(8, 5) give start 8 and len 2; an offset past the end gives an empty
  // view.
  const std::size_t len = std::min(length, size() - start);
  return SharedBytes(owner_, view_.subspan(start, len));
}

}  // namespace veltrin
