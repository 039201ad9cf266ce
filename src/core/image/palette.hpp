// Indexed images as the page shows them: each index replaced by its palette colour, so that the
// bitmap holds gray levels or RGB colours instead of the indices.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/image/decode_limited.hpp"
#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

struct IndexedPalette {
  std::int32_t bits = 8;      // bits per index in the image data: 1, 2, 4 or 8
  std::int32_t channels = 1;  // bytes a pixel in the bitmap: 1 (gray) or 3 (red, green, blue)
  // The palette entry of each sample value: the Decode array applied, at most the highest index.
  std::array<std::uint8_t, 256> entry{};
  // Three bytes per palette entry, of which a gray palette uses the first.
  std::array<std::uint8_t, 256 * 3> colors{};
};

// The most lookup bytes a palette reads: 256 entries of at most four components.
inline constexpr std::size_t kMaxPaletteLookupBytes = 256 * 4;

// Components of a gray, RGB or CMYK colour space (a name, or an array with its family first): 1
// for DeviceGray, CalGray and ICCBased with N 1; 3 for DeviceRGB, CalRGB and ICCBased with N 3;
// 4 for DeviceCMYK and ICCBased with N 4 (abbreviations included). Nothing for any other.
std::optional<int> gray_rgb_cmyk_components(const PDFObject& space);

// The palette of an image whose colour space (ColorSpace, or CS inline) is the array
// [/Indexed base hival lookup] with everything in it direct, for 1, 2, 4 or 8 bits per index.
// The base is a gray space (DeviceGray, CalGray, ICCBased with N 1), an RGB space (DeviceRGB,
// CalRGB, ICCBased with N 3) or a CMYK space (DeviceCMYK, ICCBased with N 4, whose entries are
// turned into RGB by the plain formula R = 255 (1 - C)(1 - K), and so on); the lookup a string
// (read where it is) or a stream (decoded to at most 64 KiB), of which missing bytes read as 0.
// Nothing for any other base, a lookup that cannot be read, or other bits. `work`, when given,
// counts what decoding a lookup stream made.
std::optional<IndexedPalette> indexed_palette(const PDFStream& image, std::int32_t bits,
                                              DecodeWork* work = nullptr);

// A piece of one bitmap row: the `out.size() / channels` indices packed in the row `packed`
// from pixel `first` on (bytes past `packed` read as `missing`), each as its colour.
void expand_indexed_row(const IndexedPalette& palette, ByteView packed, std::uint64_t first,
                        std::span<std::uint8_t> out, std::uint8_t missing = 0);

// The image's Decode array (Decode, or D inline) is [1 0]: a 1-bit image then shows its samples
// the other way round.
bool decode_is_reversed(const PDFStream& image);

}  // namespace veltrin
