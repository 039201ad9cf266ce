// Repairs page boxes stored with their corners reversed, in place in the raw bytes of a file, so
// that the file keeps its length and every cross-reference offset stays valid.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

// A copy of the input with every inline /MediaBox and /CropBox of four numbers reordered so that
// x0 <= x1 and y0 <= y1. Never fails.
Result<Bytes> repair_bytes(ByteView input);

void fix_box(Bytes& data, std::string_view key);

struct BoxTokens {
  std::vector<ByteView> tokens;
  std::vector<ByteView> seps;  // the whitespace before each token
  ByteView trailing;
};
BoxTokens parse_tokens(ByteView content);

// The content between a box's brackets with its corners reordered, or nullopt when it is not
// exactly four numbers.
std::optional<Bytes> reorder_box_content(ByteView content);

}  // namespace veltrin
