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

// What decoding cost, added over every decoding that shares it: the bytes each decoding stage
// made (kept or not, up to where it stopped). A predictor replaces the rows its filter's stage
// made and counts as that stage, less the PNG row-type bytes it drops; a predictor of a filter
// that decodes nothing makes a buffer of its own and counts it. Stored bytes handed on as they
// are (no filter, an unknown one) count; stored bytes a stage reads in place count only through
// what it makes.
//
// A file written from the decoding stands for one of its buffers, as far as the file's size
// goes: charge(file) is the larger of the file and what the decoding made beyond that, so a
// chain that only changes the data's form (ASCII85 in front of Flate, Flate behind a predictor)
// costs its file, and a chain that makes much for a small file costs what it made.
//
// With a cap, no stage makes more than the cap less what no file could stand for (all but the
// largest buffer); one that would is stopped there and the decoding fails. `capped` is set when a
// failed decoding made more than the cap.
struct DecodeWork {
  std::uint64_t made = 0;
  std::uint64_t largest = 0;
  std::optional<std::uint64_t> cap;
  bool capped = false;

  void add(std::uint64_t bytes);
  // What no file stands for: all but the largest buffer.
  std::uint64_t beyond_largest() const { return made - largest; }
  // The larger of a file of `file` bytes and what the decoding made beyond it.
  std::uint64_t charge(std::uint64_t file) const;
};

// Every stage's output is held to `max_len`, except that a stage whose output a later stage
// decodes further may hold the encoded form, which can be somewhat larger than what it encodes:
// it is held to intermediate_limit(max_len). Fails with DecodeError "decoded data exceeds
// expected size ({} > {})" (the length reached and the limit), "FlateDecode error: {}" for
// corrupt Flate data, or "invalid PNG predictor"; nothing is handed back then. `work`, when
// given, counts what the decoding cost (see DecodeWork), also when it fails, and holds it to its
// cap.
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
