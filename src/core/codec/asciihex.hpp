// The ASCIIHexDecode filter: pairs of hexadecimal digits up to the ">" end mark.
#pragma once

#include "core/codec/output_limit.hpp"
#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

// Lenient: every byte that is not a digit is skipped, ">" ends the data, and a digit left
// without a partner becomes the high nibble of a last byte. Never fails; stops at
// output_cap(limit) bytes.
Result<Bytes> asciihexdecode(ByteView data, OutputLimit limit = std::nullopt);

}  // namespace veltrin
