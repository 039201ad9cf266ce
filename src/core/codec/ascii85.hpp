// The ASCII85Decode filter: base-85 groups of five characters, four bytes each.
#pragma once

#include "core/codec/output_limit.hpp"
#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

// Lenient: a leading "<~" is dropped, the data ends at its first "~", "z" stands for five "!"
// wherever it appears, characters outside "!".."u" are skipped, groups wrap in 32 bits, and a
// final group of n characters gives n - 1 bytes. Never fails; stops at output_cap(limit) bytes.
Result<Bytes> ascii85decode(ByteView data, OutputLimit limit = std::nullopt);

}  // namespace veltrin
