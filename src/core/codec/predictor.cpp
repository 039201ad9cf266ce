#include "core/codec/predictor.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace veltrin {

std::uint8_t paeth_predictor(std::uint8_t left, std::uint8_t up, std::uint8_t up_left) {
  const int p = int(left) + int(up) - int(up_left);
  const int pa = std::abs(p - int(left));
  const int pb = std::abs(p - int(up));
  const int pc = std::abs(p - int(up_left));
  if (pa <= pb && pa <= pc) return left;
  if (pb <= pc) return up;
  return up_left;
}

namespace {

// The row types as PNG defines them; `prev` is the previous output row (zeros at the start).
// False for a type PNG does not define, after copying the row.
bool unfilter_row(std::uint8_t type, const std::uint8_t* in, const std::uint8_t* prev,
                  std::uint8_t* out, std::size_t len, std::size_t bpp) {
  switch (type) {
    case 1:
      for (std::size_t i = 0; i < len; ++i) {
        out[i] = std::uint8_t(in[i] + (i >= bpp ? out[i - bpp] : 0));
      }
      break;
    case 2:
      // A plain loop the compiler turns into wide vector adds.
      for (std::size_t i = 0; i < len; ++i) out[i] = std::uint8_t(in[i] + prev[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < len; ++i) {
        const unsigned left = i >= bpp ? out[i - bpp] : 0;
        out[i] = std::uint8_t(in[i] + (left + prev[i]) / 2);
      }
      break;
    case 4:
      for (std::size_t i = 0; i < len; ++i) {
        const std::uint8_t left = i >= bpp ? out[i - bpp] : 0;
        const std::uint8_t up_left = i >= bpp ? prev[i - bpp] : 0;
        out[i] = std::uint8_t(in[i] + paeth_predictor(left, prev[i], up_left));
      }
      break;
    default:
      std::copy(in, in + len, out);
      return type == 0;
  }
  return true;
}

// Unknown row types are copied (lenient) or fail the whole call (strict: nothing returned).
std::optional<Bytes> unpredict(ByteView data, std::uint64_t columns, std::uint64_t colors,
                               std::uint64_t bits_per_component, bool strict) {
  std::uint64_t bits_per_pixel = 0;
  std::uint64_t row_bits = 0;
  if (__builtin_mul_overflow(colors, bits_per_component, &bits_per_pixel) ||
      __builtin_mul_overflow(bits_per_pixel, columns, &row_bits)) {
    return Bytes{};
  }
  const std::uint64_t row_len = row_bits / 8 + (row_bits % 8 != 0 ? 1 : 0);
  const std::size_t bpp = std::max<std::uint64_t>(1, bits_per_pixel / 8);
  // Written so that no sum can wrap: row_len + 1 <= size.
  if (row_len == 0 || data.size() == 0 || row_len > data.size() - 1) return Bytes{};
  const std::size_t stride = std::size_t(row_len) + 1;
  const std::size_t rows = data.size() / stride;
  Bytes out(rows * std::size_t(row_len));
  Bytes zeros(std::size_t(row_len), 0);
  const std::uint8_t* prev = zeros.data();
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* in = data.data() + r * stride;
    std::uint8_t* row = out.data() + r * std::size_t(row_len);
    if (!unfilter_row(in[0], in + 1, prev, row, std::size_t(row_len), bpp) && strict) {
      return std::nullopt;
    }
    prev = row;
  }
  return out;
}

}  // namespace

Bytes apply_png_predictor(ByteView data, std::uint64_t columns, std::uint64_t colors,
                          std::uint64_t bits_per_component) {
  return *unpredict(data, columns, colors, bits_per_component, false);
}

Result<Bytes> apply_png_predictor_strict(ByteView data, std::uint64_t columns,
                                         std::uint64_t colors, std::uint64_t bits_per_component) {
  std::optional<Bytes> out = unpredict(data, columns, colors, bits_per_component, true);
  if (!out) return fail(PdfError::decode("invalid PNG predictor"));
  return std::move(*out);
}

}  // namespace veltrin
