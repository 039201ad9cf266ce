#include "core/image/fax_image.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "core/codec/ccitt_parser.hpp"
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

std::optional<Bytes> decode_fax_image(ByteView coded, const FaxParams& params,
                                      std::uint32_t width, std::uint32_t height,
                                      FaxDecodeWork* work) {
  if (params.k >= 0 || params.columns < 1 ||
      std::uint64_t(params.columns) > limits::kMaxFaxLineWidth || width < 1 || height < 1) {
    return std::nullopt;
  }
  std::uint64_t wanted =
      params.rows && *params.rows >= 1 ? std::min<std::uint64_t>(*params.rows, height) : height;
  // Every coded row costs its whole width, whatever of it the image shows: the rows decoded are
  // held to a few coded pixels per pixel written (at least one row of any width), and to the
  // decoded-size ceiling counted in packed rows.
  const std::uint64_t columns = std::uint64_t(params.columns);
  std::uint64_t pixel_room = 0;
  if (__builtin_mul_overflow(std::uint64_t(width) * height, limits::kFaxCodedPixelsPerImagePixel,
                             &pixel_room)) {
    pixel_room = std::numeric_limits<std::uint64_t>::max();
  }
  pixel_room = std::max(pixel_room, limits::kMinFaxCodedPixels);
  wanted = std::min(wanted, pixel_room / columns);
  wanted = std::min(wanted, limits::kMaxDecodedStreamSize / ((columns + 7) / 8));
  const std::size_t row_bytes = (std::size_t(width) + 7) / 8;
  // Samples of a white pixel: 1 unless BlackIs1 says black is 1.
  const std::uint8_t white = params.black_is_1 ? 0x00 : 0xFF;
  Bytes out(row_bytes * height, white);

  const std::size_t shown = std::min<std::size_t>(width, std::size_t(params.columns));
  CCITTG4Parser parser(std::size_t(params.columns), params.encoded_byte_align);
  std::uint64_t rows = 0;
  // One byte at a time: a single coded bit can complete a whole row, so the rows a call leaves
  // behind stay few however the data is made.
  FaxDecodeWork done;
  for (std::size_t i = 0; i < coded.size() && rows < wanted; ++i) {
    parser.feedbytes(coded.subspan(i, 1));
    ++done.bytes_fed;
    const std::vector<CompletedLine> lines = parser.take_completed_lines();
    done.rows_completed += lines.size();
    for (const CompletedLine& line : lines) {
      if (rows == wanted) break;
      std::uint8_t* row = out.data() + rows * row_bytes;
      const std::size_t n = std::min(shown, line.bits.size());
      for (std::size_t x = 0; x < n; ++x) {
        // Pixel values are 1 for white and 0 for black.
        const bool sample_set = (line.bits[x] == 0) == params.black_is_1;
        const std::uint8_t mask = std::uint8_t(0x80u >> (x % 8));
        row[x / 8] =
            sample_set ? std::uint8_t(row[x / 8] | mask) : std::uint8_t(row[x / 8] & ~mask);
      }
      ++rows;
    }
  }
  if (work != nullptr) *work = done;
  if (rows == 0) return std::nullopt;
  return out;
}

}  // namespace veltrin
