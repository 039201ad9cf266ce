// The RunLengthDecode filter: literal runs of 1 to 128 bytes and repeated runs of 2 to 128.
#pragma once

#include "core/codec/output_limit.hpp"
#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

// Lenient: the length byte 128 or the end of the data ends decoding. A run cut off by the end
// of the data contributes what is there of it. Never fails; stops at output_cap(limit) bytes.
Result<Bytes> rldecode(ByteView data, OutputLimit limit = std::nullopt);

}  // namespace veltrin
