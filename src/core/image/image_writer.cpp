#include "core/image/image_writer.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "core/codec/jbig2.hpp"
#include "core/image/bmp_writer.hpp"
#include "core/image/decode_limited.hpp"
#include "core/image/file_out.hpp"

namespace veltrin {

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

std::optional<std::uint64_t> components(ColorFamily family) {
  switch (family) {
    case ColorFamily::Gray:
    case ColorFamily::Indexed:
    case ColorFamily::OneComponent:
      return 1;
    case ColorFamily::RGB:
    case ColorFamily::ThreeComponents:
      return 3;
    case ColorFamily::CMYK:
      return 4;
    case ColorFamily::Unknown:
      break;
  }
  return std::nullopt;
}

}  // namespace

bool matches_colorspace(std::string_view name, std::string_view full_name,
                        std::string_view abbreviation) {
  return name == full_name || equals_ascii_ci(name, abbreviation);
}

bool is_device_gray_name(std::string_view name) {
  return matches_colorspace(name, "DeviceGray", "G");
}
bool is_device_rgb_name(std::string_view name) {
  return matches_colorspace(name, "DeviceRGB", "RGB");
}
bool is_device_cmyk_name(std::string_view name) {
  return matches_colorspace(name, "DeviceCMYK", "CMYK");
}

ColorFamily color_family(std::span<const std::string_view> colorspace) {
  if (colorspace.empty()) return ColorFamily::Unknown;
  const std::string_view first = colorspace.front();
  if (is_device_gray_name(first)) return ColorFamily::Gray;
  if (is_device_rgb_name(first)) return ColorFamily::RGB;
  if (is_device_cmyk_name(first)) return ColorFamily::CMYK;
  if (matches_colorspace(first, "Indexed", "I")) return ColorFamily::Indexed;
  if (first == "CalGray" || first == "Separation") return ColorFamily::OneComponent;
  if (first == "CalRGB" || first == "Lab") return ColorFamily::ThreeComponents;
  return ColorFamily::Unknown;
}

std::optional<std::uint64_t> expected_image_len_uncapped(
    std::int32_t width, std::int32_t height, std::int32_t bits,
    std::span<const std::string_view> colorspace) {
  if (bits < 1 || width < 1 || height < 1) return std::nullopt;
  const std::uint64_t w = std::uint64_t(width);
  const std::uint64_t h = std::uint64_t(height);
  if (bits == 1) return (w + 7) / 8 * h;
  if (bits != 8) return std::nullopt;
  const std::optional<std::uint64_t> c = components(color_family(colorspace));
  if (!c) return std::nullopt;
  return w * h * *c;  // below 2^62 * 4
}

std::uint64_t predictor_overhead(const FilterList& filters, std::int32_t height) {
  for (const ImageFilter& filter : filters) {
    if (filter.params == nullptr || filter.params->empty()) continue;
    const PDFObject* predictor = dict_get(*filter.params, "Predictor");
    const std::int64_t* value = predictor != nullptr ? predictor->int_if() : nullptr;
    if (value != nullptr && (*value == 2 || *value >= 10)) {
      return height > 0 ? std::uint64_t(height) : 0;
    }
  }
  return 0;
}

Result<ImageWriter> ImageWriter::create(std::filesystem::path outdir,
                                        std::uint64_t byte_budget) {
  std::error_code ec;
  std::filesystem::create_directories(outdir, ec);
  if (ec) return fail(PdfError::io(ec));
  // An existing path that is not a directory is reported by some libraries as created.
  if (!std::filesystem::is_directory(outdir, ec)) {
    return fail(PdfError::io(ec ? ec : std::make_error_code(std::errc::not_a_directory)));
  }
  return ImageWriter(std::move(outdir), byte_budget);
}

Result<void> ImageWriter::take_budget(std::uint64_t size) {
  if (!budget_spent_ && size <= byte_budget_ - bytes_written_) {
    bytes_written_ += size;
    return {};
  }
  budget_spent_ = true;
  return fail(PdfError::invalid_argument("image export budget of " +
                                         std::to_string(byte_budget_) + " bytes used up"));
}

std::filesystem::path ImageWriter::next_path(std::string_view name, std::string_view ext) {
  ++seq_;
  return outdir_ / image_file_name(name, seq_, ext);
}

Result<std::string> ImageWriter::write_and_return_filename(std::string_view name,
                                                           std::string_view ext, ByteView data) {
  if (auto room = take_budget(data.size()); !room) return fail(std::move(room.error()));
  const std::filesystem::path path = next_path(name, ext);
  if (auto written = write_whole_file(path, data); !written) {
    return fail(std::move(written.error()));
  }
  return path.filename().string();
}

Result<std::string> ImageWriter::export_image(std::string_view name, const PDFStream& stream,
                                              ImageSize srcsize, std::int32_t bits,
                                              std::span<const std::string_view> colorspace) {
  // Past the budget nothing more is decoded.
  if (budget_spent_) return fail(take_budget(0).error());
  const FilterList filters = get_filters(stream);
  const std::string_view last = filters.empty() ? std::string_view{} : filters.back().name;
  const ByteView raw = stream.get_rawdata();

  bool too_large = false;
  std::uint64_t limit = IMAGE_DECODE_CAP;
  if (srcsize.first && srcsize.second) {
    if (const auto expected =
            expected_image_len_uncapped(*srcsize.first, *srcsize.second, bits, colorspace)) {
      too_large = *expected > IMAGE_DECODE_CAP;
      limit = std::min(saturating_add(*expected, predictor_overhead(filters, *srcsize.second)),
                       IMAGE_DECODE_CAP);
    }
  }
  if (too_large && !is_pass_through(last)) return write_and_return_filename(name, ".bin", raw);

  // Data that no stage would change is written from the stream's own bytes.
  Bytes decoded;
  ByteView data = raw;
  if (!filters.empty() && !is_pass_through(filters.front().name)) {
    Result<Bytes> out = decode_stream_data_limited(raw, filters, limit);
    if (!out) return fail(std::move(out.error()));
    decoded = std::move(*out);
    data = decoded;
  }

  if (is_dct_decode(last)) return write_and_return_filename(name, ".jpg", data);
  if (is_jpx_decode(last)) return write_and_return_filename(name, ".jp2", data);
  if (is_jbig2_decode(last)) {
    Result<Bytes> file = build_jbig2_file(filters, data);
    if (!file) return fail(std::move(file.error()));
    return write_and_return_filename(name, ".jb2", *file);
  }
  return export_decoded(name, data, srcsize, bits, color_family(colorspace));
}

Result<std::string> ImageWriter::export_decoded(std::string_view name, ByteView data,
                                                ImageSize srcsize, std::int32_t bits,
                                                ColorFamily family) {
  const std::int32_t width = srcsize.first.value_or(0);
  const std::int32_t height = srcsize.second.value_or(0);
  if (width < 1 || height < 1) return write_and_return_filename(name, ".bin", data);
  std::int32_t file_bits = 0;
  std::int32_t bytes_per_pixel = 1;
  if (bits == 1) {
    file_bits = 1;
  } else if (bits == 8 && (family == ColorFamily::Gray || family == ColorFamily::Indexed)) {
    file_bits = 8;  // an indexed image shows its palette indices as grays
  } else if (bits == 8 && family == ColorFamily::RGB) {
    file_bits = 24;
    bytes_per_pixel = 3;
  }
  const std::optional<BmpLayout> layout = file_bits == 0 ? std::nullopt
                                                         : bmp_layout(file_bits, width, height);
  if (!layout) return write_and_return_filename(name, ".bin", data);
  if (auto room = take_budget(layout->file_size); !room) return fail(std::move(room.error()));
  return save_bmp(seq_,
                  BmpSaveArgs{outdir_, name, file_bits, width, height, bytes_per_pixel, data});
}

Result<Bytes> build_jbig2_file(const FilterList& filters, ByteView data) {
  std::vector<const PDFStream*> globals;
  for (const ImageFilter& filter : filters) {
    if (filter.params == nullptr || !is_jbig2_decode(filter.name)) continue;
    const PDFObject* value = dict_get(*filter.params, "JBIG2Globals");
    if (const PDFStream* stream = value != nullptr ? value->stream_if() : nullptr) {
      globals.push_back(stream);
    }
  }
  if (globals.size() > 1) {
    return fail(PdfError::invalid_argument(
        "There should never be more than one JBIG2Globals associated with a JBIG2 embedded "
        "image"));
  }
  Bytes buffer;
  if (!globals.empty()) {
    Result<Bytes> decoded = decode_stream_data_limited(globals.front()->get_rawdata(),
                                                       get_filters(*globals.front()),
                                                       IMAGE_DECODE_CAP);
    if (!decoded) return fail(std::move(decoded.error()));
    buffer = std::move(*decoded);
    while (!buffer.empty() && buffer.back() == 0x0A) buffer.pop_back();
  }
  buffer.insert(buffer.end(), data.begin(), data.end());
  Result<std::vector<Jbig2Segment>> segments = Jbig2StreamReader(buffer).get_segments();
  if (!segments) return fail(std::move(segments.error()));
  Jbig2StreamWriter writer;
  if (auto written = writer.write_file(*segments); !written) {
    return fail(std::move(written.error()));
  }
  return writer.take_buffer();
}

}  // namespace veltrin
