/*
 * Builds the colour table of an indexed image and uses it to turn packed indices into gray or RGB
 * bytes. indexed_palette checks the colour-space array, counts the base's components with
 * gray_rgb_cmyk_components and reads the lookup through lookup_bytes. It then fills colors and
 * maps every possible sample value through the Decode range into entry. expand_indexed_row needs
 * only the finished palette: for each pixel it takes the sample, then its entry, then the entry's
 * colour.
 */
#include "core/image/palette.hpp"

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "core/image/decode_limited.hpp"
#include "core/image/filters.hpp"
#include "core/image/image_writer.hpp"
#include "core/utils/saturate.hpp"

namespace veltrin {

namespace {

// A palette reads at most kMaxPaletteLookupBytes; a lookup stream decoding to far more is not a
// palette.
constexpr std::uint64_t kMaxLookupStreamBytes = 64 * 1024;

// Gives the family name of a colour space given as a name or as an array. It gives null for an
// empty array, an array whose first element is not a name, or any other object.
const std::string* first_name(const PDFObject& space) {
  if (const std::string* name = space.name_if()) return name;
  const PDFArray* array = space.array_if();
  return array != nullptr && !array->empty() ? (*array)[0].name_if() : nullptr;
}

// The lookup's bytes: a string where it is, a stream decoded into `storage` (or its own bytes,
// when no filter changes them).
std::optional<ByteView> lookup_bytes(const PDFObject& lookup, Bytes& storage, DecodeWork* work) {
  // The view points either into the object's own string or into `storage`. indexed_palette copies
  // the bytes into the palette before both go away.
  if (const Bytes* text = lookup.string_if()) return ByteView(*text);
  const PDFStream* stream = lookup.stream_if();
  if (stream == nullptr) return std::nullopt;
  // Any failed decode gives no lookup, and so no palette.
  Result<ByteView> data = decode_stream_data_limited(stream->get_rawdata(), get_filters(*stream),
                                                     kMaxLookupStreamBytes, storage, work);
  if (!data) return std::nullopt;
  return *data;
}

// The first two numbers of the image's Decode array (Decode, or D inline), when it has them.
std::optional<std::pair<double, double>> decode_range(const PDFStream& image) {
  const PDFObject* decode = image.get_any({"Decode", "D"});
  const PDFArray* range = decode != nullptr ? decode->array_if() : nullptr;
  // Only the first pair is read, since an indexed image has one component per pixel.
  if (range == nullptr || range->size() < 2) return std::nullopt;
  const std::optional<double> a = (*range)[0].number_if();
  const std::optional<double> b = (*range)[1].number_if();
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

// The products fit easily in unsigned. For example, ink 128 and black 0 give (127 * 255 + 127) /
// 255 = 127.
std::uint8_t cmyk_channel(std::uint8_t ink, std::uint8_t black) {
  // 255 (1 - ink / 255)(1 - black / 255), rounded to the nearest level.
  return std::uint8_t(((255u - ink) * (255u - black) + 127u) / 255u);
}

}  // namespace

std::optional<int> gray_rgb_cmyk_components(const PDFObject& space) {
  const std::string* family = first_name(space);
  if (family == nullptr) return std::nullopt;
  if (is_device_gray_name(*family) || *family == "CalGray") return 1;
  if (is_device_rgb_name(*family) || *family == "CalRGB") return 3;
  if (is_device_cmyk_name(*family)) return 4;
  const PDFArray* array = space.array_if();
  // ICCBased is the only family left that tells its component count, through N in the profile
  // stream second in the array. A profile that is not a direct stream, or an N that is not a
  // direct integer, gives nothing.
  if (*family != "ICCBased" || array == nullptr || array->size() < 2) return std::nullopt;
  const PDFStream* profile = (*array)[1].stream_if();
  const PDFObject* n = profile != nullptr ? profile->get("N") : nullptr;
  const std::int64_t* count = n != nullptr ? n->int_if() : nullptr;
  if (count == nullptr || (*count != 1 && *count != 3 && *count != 4)) return std::nullopt;
  return int(*count);
}

std::optional<IndexedPalette> indexed_palette(const PDFStream& image, std::int32_t bits,
                                              DecodeWork* work) {
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return std::nullopt;
  const PDFObject* space = image.get_any({"ColorSpace", "CS"});
  const PDFArray* array = space != nullptr ? space->array_if() : nullptr;
  if (array == nullptr || array->size() < 4) return std::nullopt;
  const std::string* family = (*array)[0].name_if();
  if (family == nullptr || !matches_colorspace(*family, "Indexed", "I")) return std::nullopt;
  const std::optional<int> components = gray_rgb_cmyk_components((*array)[1]);
  const std::optional<double> hival_number = (*array)[2].number_if();
  // The negated comparison also rejects a NaN hival.
  if (!components || !hival_number || !(*hival_number >= 0)) return std::nullopt;
  Bytes storage;
  const std::optional<ByteView> lookup = lookup_bytes((*array)[3], storage, work);
  if (!lookup) return std::nullopt;
  // Clamping to 255 keeps both loops inside the 256-entry arrays, and saturating_cast keeps a huge
  // number from overflowing int. For example, a hival of 300 fills entries 0 to 255.
  const int hival = std::min(saturating_cast<int>(*hival_number), 255);

  IndexedPalette palette;
  palette.bits = bits;
  // A CMYK base is turned into RGB, so every base except gray gives three channels.
  palette.channels = *components == 1 ? 1 : 3;
  // A short lookup reads as zeros past its end instead of failing.
  const auto byte_at = [&](std::size_t i) -> std::uint8_t {
    return i < lookup->size() ? (*lookup)[i] : 0;
  };
  for (int e = 0; e <= hival; ++e) {
    const std::size_t at = std::size_t(e) * std::size_t(*components);
    // colors keeps three bytes per entry for every base, so a gray entry fills only its first
    // byte. Entries past hival stay zero.
    std::uint8_t* color = palette.colors.data() + std::size_t(e) * 3;
    if (*components == 4) {
      const std::uint8_t black = byte_at(at + 3);
      for (int c = 0; c < 3; ++c) color[c] = cmyk_channel(byte_at(at + c), black);
    } else {
      for (int c = 0; c < *components; ++c) color[c] = byte_at(at + c);
    }
  }

  // Samples map to entries through the Decode array, [0 2^bits - 1] by default.
  const int top = (1 << bits) - 1;
  // Each value is rounded half up and clamped to [0, hival]. For example, with 2 bits (top 3),
  // Decode [0 9] and hival 5, sample 1 gives 3 and sample 2 gives 6, clamped to 5.
  const auto [low, high] = decode_range(image).value_or(std::pair{0.0, double(top)});
  for (int s = 0; s <= top; ++s) {
    const double value = low + double(s) * (high - low) / double(top);
    const std::int64_t index = saturating_cast<std::int64_t>(std::floor(value + 0.5));
    palette.entry[std::size_t(s)] = std::uint8_t(std::clamp<std::int64_t>(index, 0, hival));
  }
  return palette;
}

// Pixel x sits in byte x / per_byte, with the high bits first. For example, with 2 bits, x = 5 is
// in byte 1 at shift 8 - 2 * 2 = 4. The mask keeps each sample within entry, and entry stays
// within colors. Any leftover bytes of `out` beyond whole pixels are not written.
void expand_indexed_row(const IndexedPalette& palette, ByteView packed, std::uint64_t first,
                        std::span<std::uint8_t> out, std::uint8_t missing) {
  const std::size_t channels = std::size_t(palette.channels);
  const std::size_t width = out.size() / channels;
  const unsigned bits = unsigned(palette.bits);
  const unsigned per_byte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  for (std::size_t i = 0; i < width; ++i) {
    const std::uint64_t x = first + i;
    const std::uint64_t at = x / per_byte;
    const unsigned shift = 8 - bits * unsigned(x % per_byte + 1);
    const unsigned byte = at < packed.size() ? packed[std::size_t(at)] : missing;
    const unsigned sample = (byte >> shift) & mask;
    const std::uint8_t* color = palette.colors.data() + std::size_t(palette.entry[sample]) * 3;
    for (std::size_t c = 0; c < channels; ++c) out[i * channels + c] = color[c];
  }
}

// Needs exactly two elements equal to 1 and 0, so [1 0 0 1] does not count.
bool decode_is_reversed(const PDFStream& image) {
  const PDFObject* decode = image.get_any({"Decode", "D"});
  const PDFArray* range = decode != nullptr ? decode->array_if() : nullptr;
  return range != nullptr && range->size() == 2 &&
         decode_range(image) == std::pair{1.0, 0.0};
}

}  // namespace veltrin
