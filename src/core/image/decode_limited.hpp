// Image data with its general-purpose filters undone, never past a limit: Flate (checked while
// it inflates), LZW, ASCII85, ASCIIHex and RunLength (each stopped one byte past the limit), and
// the TIFF and PNG predictors. Decoding stops in front of an image codec (DCT, JPX, JBIG2);
// other filters (fax, Crypt, unknown names) leave the data as it is.
#pragma once

#include <cstdint>
#include <optional>

#include "core/error/error.hpp"
#include "core/image/filters.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

// The most bytes a stage may produce; absent: no limit.
using MaxLen = std::optional<std::uint64_t>;

// The bytes decoding stages make, kept or not, up to where decoding stopped, added over every
// decoding that shares it. With a cap, no stage makes more than the cap leaves: one that would is
// stopped there, the decoding fails, and `capped` is set.
struct DecodeWork {
  std::uint64_t made = 0;
  std::optional<std::uint64_t> cap;
  bool capped = false;
};

// Every stage's output is held to `max_len`, except that a stage whose output a later stage
// decodes further may hold the encoded form, which can be somewhat larger than what it encodes:
// it is held to intermediate_limit(max_len). Fails with DecodeError "decoded data exceeds
// expected size ({} > {})" (the length reached and the limit), "FlateDecode error: {}" for
// corrupt Flate data, or "invalid PNG predictor"; nothing is handed back then. `work`, when
// given, counts what the stages made, also when decoding fails, and holds them to its cap.
Result<Bytes> decode_stream_data_limited(ByteView raw, const FilterList& filters,
                                         MaxLen max_len, DecodeWork* work = nullptr);
// The same without a copy of data no stage changes: a view of `raw` itself then, and otherwise
// of the decoded data, which is left in `storage`.
Result<ByteView> decode_stream_data_limited(ByteView raw, const FilterList& filters,
                                            MaxLen max_len, Bytes& storage,
                                            DecodeWork* work = nullptr);

// Twice the limit and a little more, never above the decoded-size ceiling: room for an encoded
// form of data that fits the limit (zlib, LZW and RunLength worst cases stay below it).
MaxLen intermediate_limit(MaxLen max_len);

// Inflates in pieces of at most 8,192 bytes and fails before a piece would take the output past
// `max_len`. A stream that stops short of its end gives what could be inflated. `produced`, when
// given, receives the bytes inflated, the piece that failed included.
Result<Bytes> flate_decode_limited(ByteView data, MaxLen max_len,
                                   std::uint64_t* produced = nullptr);

Result<void> enforce_max_len(std::uint64_t len, MaxLen max_len);

// TIFF predictor 2 for 8-bit components, in place; other component sizes, and rows of no bytes,
// leave the data unchanged.
void apply_tiff_predictor(std::uint64_t colors, std::uint64_t columns,
                          std::uint64_t bits_per_component, Bytes& data);

}  // namespace veltrin
