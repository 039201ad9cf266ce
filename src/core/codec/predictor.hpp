// PNG un-prediction (filter types 0 to 4) of rows as Flate streams carry them.
#pragma once

#include <cstdint>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

// Each input row is one filter-type byte and ceil(colors * bits_per_component * columns / 8)
// data bytes (the PNG row length, so rows of 1-, 2- and 4-bit samples keep their padding bits).
// A last incomplete row is dropped; unknown filter types copy the row. Sizes whose product does
// not fit 64 bits give an empty result, as any other row longer than the data.
Bytes apply_png_predictor(ByteView data, std::uint64_t columns, std::uint64_t colors,
                          std::uint64_t bits_per_component);

// The same rows, but a row type above 4 fails the whole call with DecodeError "invalid PNG
// predictor", for callers that must not hand on data they could not undo.
Result<Bytes> apply_png_predictor_strict(ByteView data, std::uint64_t columns,
                                         std::uint64_t colors, std::uint64_t bits_per_component);

// The PNG Paeth predictor with its tie order: left, then up, then up-left.
std::uint8_t paeth_predictor(std::uint8_t left, std::uint8_t up, std::uint8_t up_left);

}  // namespace veltrin
