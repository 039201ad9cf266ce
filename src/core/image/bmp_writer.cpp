#include "core/image/bmp_writer.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/image/file_out.hpp"

namespace veltrin {

namespace {

constexpr std::uint64_t kHeaderSize = 54;
// Rows are gathered into writes of about this size.
constexpr std::size_t kWriteChunk = 256 * 1024;

void put_u16(Bytes& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void put_u32(Bytes& out, std::uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

std::uint64_t align4(std::uint64_t x) { return (x + 3) / 4 * 4; }

}  // namespace

std::optional<BmpLayout> bmp_layout(std::int32_t bits, std::int32_t width, std::int32_t height) {
  BmpLayout layout;
  switch (bits) {
    case 1: layout.ncols = 2; break;
    case 8: layout.ncols = 256; break;
    case 24: layout.ncols = 0; break;
    default: return std::nullopt;
  }
  if (width < 1 || height < 1) return std::nullopt;
  const std::uint64_t row_bits = std::uint64_t(width) * std::uint64_t(bits);
  layout.linesize = align4((row_bits + 7) / 8);
  layout.pixel_offset = kHeaderSize + 4 * std::uint64_t(layout.ncols);
  // Width and height below 2^31 and a row below 2^34 bytes: the product stays below 2^65 / 2.
  layout.file_size = layout.pixel_offset + layout.linesize * std::uint64_t(height);
  if (layout.file_size > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return layout;
}

Bytes bmp_header(std::int32_t bits, std::int32_t width, std::int32_t height,
                 const BmpLayout& layout) {
  Bytes out;
  out.reserve(layout.pixel_offset);
  out.push_back('B');
  out.push_back('M');
  put_u32(out, std::uint32_t(layout.file_size));
  put_u32(out, 0);
  put_u32(out, std::uint32_t(layout.pixel_offset));
  put_u32(out, 40);
  put_u32(out, std::uint32_t(width));
  put_u32(out, std::uint32_t(height));  // positive: bottom-up rows
  put_u16(out, 1);
  put_u16(out, std::uint32_t(bits));
  put_u32(out, 0);
  put_u32(out, std::uint32_t(layout.file_size - layout.pixel_offset));
  put_u32(out, 0);
  put_u32(out, 0);
  put_u32(out, layout.ncols);
  put_u32(out, 0);
  if (layout.ncols == 2) {
    put_u32(out, 0);
    put_u32(out, 0x00FFFFFF);
  } else {
    for (std::uint32_t i = 0; i < layout.ncols; ++i) put_u32(out, i * 0x010101u);
  }
  return out;
}

Result<std::string> save_bmp(std::uint64_t& seq, const BmpSaveArgs& args) {
  ++seq;
  std::string filename = image_file_name(args.name, seq, ".bmp");
  Result<OutFile> file = OutFile::create(args.outdir / filename);
  if (!file) return fail(std::move(file.error()));
  if (args.bits != 1 && args.bits != 8 && args.bits != 24) {
    return fail(PdfError::decode("Invalid bits per pixel: " + std::to_string(args.bits)));
  }
  const std::optional<BmpLayout> layout = bmp_layout(args.bits, args.width, args.height);
  if (!layout) return fail(PdfError::decode("bitmap too large for a BMP file"));

  const std::uint64_t width_bytes =
      args.bits == 1 ? (std::uint64_t(args.width) + 7) / 8
                     : std::uint64_t(std::max(args.bytes_per_pixel, 0)) * std::uint64_t(args.width);
  const std::size_t linesize = static_cast<std::size_t>(layout->linesize);
  const std::size_t copied = static_cast<std::size_t>(std::min(width_bytes, layout->linesize));

  // Rows go out bottom-up, so the file is written front to back; each lands where a
  // positioned write of row y at pixel end - (y + 1) * linesize would put it.
  Bytes buffer = bmp_header(args.bits, args.width, args.height, *layout);
  for (std::int32_t y = args.height - 1; y >= 0; --y) {
    const std::size_t at = buffer.size();
    buffer.resize(at + linesize, 0);
    const std::uint64_t start = std::uint64_t(y) * width_bytes;
    if (start < args.data.size()) {
      const std::size_t n = static_cast<std::size_t>(
          std::min<std::uint64_t>(copied, args.data.size() - start));
      std::copy_n(args.data.data() + start, n, buffer.data() + at);
    }
    if (args.bits == 24) {
      // Blue, green, red: each pixel's three bytes in reverse order.
      for (std::size_t p = 0; p + 3 <= copied; p += 3) std::swap(buffer[at + p], buffer[at + p + 2]);
    }
    if (buffer.size() >= kWriteChunk) {
      if (auto written = file->write_all(buffer); !written) return fail(std::move(written.error()));
      buffer.clear();
    }
  }
  if (auto written = file->write_all(buffer); !written) return fail(std::move(written.error()));
  if (auto closed = file->close(); !closed) return fail(std::move(closed.error()));
  return filename;
}

}  // namespace veltrin
