// zlib inflation for Flate streams: a whole-stream pass and a byte-at-a-time salvage for damaged
// data. Both cut their output at a ceiling, so a small stream cannot inflate without bound.
#pragma once

#include <cstddef>

#include "core/error/error.hpp"
#include "core/limits.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

// Inflates a zlib-wrapped deflate stream given whole. Any decompressor error, a stream that ends
// before its end marker included, fails with a DecodeError. Output past `max_out` is cut off and
// the prefix is returned as a success.
Result<Bytes> inflate_zlib(ByteView data,
                           std::size_t max_out = limits::kMaxDecodedStreamSize);

// What can be inflated before the first defect of a zlib stream, feeding one byte at a time.
// Never fails: data without a zlib header gives an empty result. Also cut at `max_out`.
Bytes decompress_corrupted(ByteView data,
                           std::size_t max_out = limits::kMaxDecodedStreamSize);

// The whole-stream pass, or the salvage when it fails (its partial output is discarded).
Bytes flate_decode(ByteView data, std::size_t max_out = limits::kMaxDecodedStreamSize);

}  // namespace veltrin
