// The LZWDecode filter: variable-width codes of 9 to 12 bits, most significant bit first, over
// 8-bit symbols, with the clear-table code 256 and the end-of-data code 257.
#pragma once

#include <cstdint>

#include "core/codec/output_limit.hpp"
#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

// `early_change` non-zero: the code width grows one code early (EarlyChange 1, the PDF
// default); 0: as late as possible. Decoding ends at the end-of-data code, at the end of the
// input, or at the first code it rejects: a code above the next free table entry, or any code
// but a literal right after a clear. A full table (4096 entries) takes no new entries and its
// codes stay 12 bits wide until the next clear. Whatever came out before the end is returned;
// never fails; stops at output_cap(limit) bytes.
Result<Bytes> lzwdecode_with_earlychange(ByteView data, std::int32_t early_change,
                                         OutputLimit limit = std::nullopt);

// EarlyChange 1.
Result<Bytes> lzwdecode(ByteView data, OutputLimit limit = std::nullopt);

}  // namespace veltrin
