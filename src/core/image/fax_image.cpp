#include "core/image/fax_image.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/codec/ccitt_runs.hpp"
#include "core/limits.hpp"

namespace veltrin {

namespace {

std::optional<std::int64_t> int_param(const PDFDict& params, std::string_view key) {
  const PDFObject* value = dict_get(params, key);
  const std::int64_t* number = value != nullptr ? value->int_if() : nullptr;
  if (number == nullptr) return std::nullopt;
  return *number;
}

bool bool_param(const PDFDict& params, std::string_view key) {
  const PDFObject* value = dict_get(params, key);
  const bool* flag = value != nullptr ? value->bool_if() : nullptr;
  return flag != nullptr && *flag;
}

}  // namespace

FaxParams fax_params(const PDFDict* params) {
  FaxParams out;
  if (params == nullptr) return out;
  out.k = int_param(*params, "K").value_or(out.k);
  out.columns = int_param(*params, "Columns").value_or(out.columns);
  out.rows = int_param(*params, "Rows");
  out.black_is_1 = bool_param(*params, "BlackIs1");
  out.encoded_byte_align = bool_param(*params, "EncodedByteAlign");
  return out;
}

namespace {

// Makes pixels [from, to) of a packed row (the first pixel in the most significant bit) the
// sample `set`.
void fill_bits(std::uint8_t* row, std::size_t from, std::size_t to, bool set) {
  const auto one = [&](std::size_t x) {
    const std::uint8_t mask = std::uint8_t(0x80u >> (x % 8));
    row[x / 8] = set ? std::uint8_t(row[x / 8] | mask) : std::uint8_t(row[x / 8] & ~mask);
  };
  for (; from < to && from % 8 != 0; ++from) one(from);
  const std::size_t whole = (to - from) / 8;
  std::memset(row + from / 8, set ? 0xFF : 0x00, whole);
  for (from += whole * 8; from < to; ++from) one(from);
}

}  // namespace

std::optional<Bytes> decode_fax_image(ByteView coded, const FaxParams& params,
                                      std::uint32_t width, std::uint32_t height,
                                      FaxDecodeWork* work) {
  if (params.k >= 0 || params.columns < 1 ||
      std::uint64_t(params.columns) > limits::kMaxFaxLineWidth || width < 1 || height < 1) {
    return std::nullopt;
  }
  const std::uint64_t wanted =
      params.rows && *params.rows >= 1 ? std::min<std::uint64_t>(*params.rows, height) : height;
  const std::size_t row_bytes = (std::size_t(width) + 7) / 8;
  // Samples of a white pixel: 1 unless BlackIs1 says black is 1. Only the black runs of a row
  // are written over the white.
  const std::uint8_t white = params.black_is_1 ? 0x00 : 0xFF;
  Bytes out(row_bytes * height, white);

  const std::size_t shown = std::min<std::size_t>(width, std::size_t(params.columns));
  CCITTRunDecoder decoder(std::size_t(params.columns), params.encoded_byte_align);
  std::uint64_t rows = 0;
  // One byte at a time: a single coded bit can complete a row, so the rows a call leaves behind
  // stay few however the data is made.
  FaxDecodeWork done;
  for (std::size_t i = 0; i < coded.size() && rows < wanted; ++i) {
    decoder.feedbytes(coded.subspan(i, 1));
    ++done.bytes_fed;
    done.rows_completed += decoder.completed();
    for (std::size_t l = 0; l < decoder.completed(); ++l) {
      done.changes += decoder.completed_line(l).size();
    }
    for (std::size_t l = 0; l < decoder.completed() && rows < wanted; ++l, ++rows) {
      std::uint8_t* row = out.data() + rows * row_bytes;
      const std::span<const std::uint32_t> changes = decoder.completed_line(l);
      // Black from each even-numbered change to the next (or to the line's end).
      for (std::size_t c = 0; c < changes.size() && changes[c] < shown; c += 2) {
        const std::size_t end = c + 1 < changes.size() ? changes[c + 1] : shown;
        fill_bits(row, changes[c], std::min(end, shown), params.black_is_1);
      }
    }
    decoder.clear_completed();
  }
  if (work != nullptr) *work = done;
  if (rows == 0) return std::nullopt;
  return out;
}

}  // namespace veltrin
