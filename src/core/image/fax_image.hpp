// Fax-coded images for export: Group 4 data (CCITTFaxDecode with K < 0) decoded into the packed
// rows of a 1-bit bitmap of the image's own size. Group 3 data, which the decoder does not read,
// is left to the caller.
#pragma once

#include <cstdint>
#include <optional>

#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// The parameters of a CCITTFaxDecode filter; an entry that is missing or not of its kind takes
// its default.
struct FaxParams {
  std::int64_t k = 0;                 // below 0: Group 4
  std::int64_t columns = 1728;        // pixels per coded row
  std::optional<std::int64_t> rows;   // coded rows; the image height when absent
  bool black_is_1 = false;            // decoded samples: 1 for black instead of 0
  bool encoded_byte_align = false;    // each coded row starts on a byte boundary
};

FaxParams fax_params(const PDFDict* params);

// What one decode went through, for callers that check its work: the work of a decode grows with
// these three and the bytes of the rows kept.
struct FaxDecodeWork {
  std::uint64_t bytes_fed = 0;       // coded bytes the decoder read
  std::uint64_t rows_completed = 0;  // coded rows it completed: it stops at the last one kept
  std::uint64_t changes = 0;         // changing elements of those rows
};

// The picture a fax decode made: the rows the data completed, and white below them.
struct FaxRows {
  Bytes rows;                 // packed rows, the top one first
  std::uint8_t white = 0xFF;  // a byte of eight white pixels: every byte of the rows below
};

// Decodes Group 4 data into rows of `width` pixels, one bit a pixel with the first in the most
// significant bit, each row a whole number of bytes: a black pixel is a 0 bit, or a 1 bit with
// BlackIs1. Coded rows are cut or padded with white to the width; the image's rows past those
// the data completes are white, and are not made: the picture grows with the rows decoded, not
// with the height declared. Rows past the height or past Rows are not decoded. Decoding stops
// at the end-of-block code or the end of the data. Nothing for Group 3 (K >= 0), for a coded
// width below 1 or above limits::kMaxFaxLineWidth, or when not one row decodes. `width` and
// `height` are at least 1, and the packed rows are the caller's bounded expected size. Rows are
// decoded as their changing elements, with whole codes looked up, so the work grows with the
// coded bytes read and the bytes written, not with the coded width nor with what the reference
// rows hold. `work`, when given, receives what the decoder went through.
std::optional<FaxRows> decode_fax_image(ByteView coded, const FaxParams& params,
                                        std::uint32_t width, std::uint32_t height,
                                        FaxDecodeWork* work = nullptr);

}  // namespace veltrin
