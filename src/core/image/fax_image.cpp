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
// sample `set`: a short run costs one or two bytes, whatever its place.
void fill_bits(std::uint8_t* row, std::size_t from, std::size_t to, bool set) {
  if (from >= to) return;
  const std::size_t first = from / 8;
  const std::size_t last = (to - 1) / 8;
  const auto head = std::uint8_t(0xFFu >> (from % 8));
  const auto tail = std::uint8_t(0xFFu << (7 - (to - 1) % 8));
  const auto put = [&](std::size_t i, std::uint8_t mask) {
    row[i] = set ? std::uint8_t(row[i] | mask) : std::uint8_t(row[i] & ~mask);
  };
  if (first == last) {
    put(first, std::uint8_t(head & tail));
    return;
  }
  put(first, head);
  std::memset(row + first + 1, set ? 0xFF : 0x00, last - first - 1);
  put(last, tail);
}

}  // namespace

std::optional<FaxRows> decode_fax_image(ByteView coded, const FaxParams& params,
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
  // are written over the white. The rows grow as the decoder completes them: nothing is made
  // for rows the data does not reach.
  FaxRows out;
  out.white = params.black_is_1 ? 0x00 : 0xFF;

  const std::size_t shown = std::min<std::size_t>(width, std::size_t(params.columns));
  FaxDecodeWork done;
  // Each row is painted as the decoder completes it, and the decoder stops at the last row
  // wanted: a single coded bit can complete a row, so rows past it would cost their codes for
  // nothing.
  const auto paint = [&](std::span<const std::uint32_t> changes) {
    ++done.rows_completed;
    done.changes += changes.size();
    if (done.rows_completed > wanted) return false;
    out.rows.resize(std::size_t(done.rows_completed) * row_bytes, out.white);
    std::uint8_t* row = out.rows.data() + (done.rows_completed - 1) * row_bytes;
    // Black from each even-numbered change to the next (or to the line's end).
    for (std::size_t c = 0; c < changes.size() && changes[c] < shown; c += 2) {
      const std::size_t end = c + 1 < changes.size() ? changes[c + 1] : shown;
      fill_bits(row, changes[c], std::min(end, shown), params.black_is_1);
    }
    return done.rows_completed < wanted;
  };
  CCITTRunDecoder decoder(std::size_t(params.columns), params.encoded_byte_align, paint);
  done.bytes_fed = decoder.feedbytes(coded);
  if (work != nullptr) *work = done;
  if (done.rows_completed == 0) return std::nullopt;
  return out;
}

}  // namespace veltrin
