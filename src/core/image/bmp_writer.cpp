#include "core/image/bmp_writer.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "core/image/file_out.hpp"

namespace veltrin {

namespace {

constexpr std::uint64_t kHeaderSize = 54;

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

namespace {

// One stored row, written as its source bytes come: the parts given, then zeros to `linesize`.
// For 24 bits each pixel's three bytes go out reversed; every part but the last holds whole
// pixels, and a pixel the last one cuts off is reversed with the zeros that stand for its
// missing bytes.
class RowOut {
 public:
  RowOut(ZeroSkippingWriter& out, bool rgb) : out_(out), rgb_(rgb) {}

  Result<void> part(ByteView part) {
    if (!rgb_) {
      written_ += part.size();
      return out_.bytes(part.data(), part.size());
    }
    std::array<std::uint8_t, 3 * 1024> pixels;  // whole pixels: a multiple of 3
    for (std::size_t at = 0; at < part.size(); at += pixels.size()) {
      const std::size_t n = std::min(pixels.size(), part.size() - at);
      const std::size_t padded = (n + 2) / 3 * 3;
      std::fill(pixels.begin() + n, pixels.begin() + padded, 0);
      std::copy_n(part.data() + at, n, pixels.data());
      for (std::size_t p = 0; p < padded; p += 3) std::swap(pixels[p], pixels[p + 2]);
      if (auto ok = out_.bytes(pixels.data(), padded); !ok) return ok;
      written_ += padded;
    }
    return {};
  }

  void end(std::uint64_t linesize) {
    out_.zeros(linesize - written_);
    written_ = 0;
  }

 private:
  ZeroSkippingWriter& out_;
  const bool rgb_;
  std::uint64_t written_ = 0;
};

// Writes the bitmap with the source bytes of row y (top row 0) handed, at most the row's
// `linesize` of them, to the RowOut by `row_parts(y, linesize, row)`.
template <typename RowParts>
Result<std::string> write_bmp(std::uint64_t& seq, const BmpSaveArgs& args, FileStamp* stamp,
                              RowParts&& row_parts) {
  ++seq;
  std::string filename = image_file_name(args.name, seq, ".bmp");
  Result<OutFile> file = OutFile::create(args.outdir / filename);
  if (!file) return fail(std::move(file.error()));
  if (args.bits != 1 && args.bits != 8 && args.bits != 24) {
    return fail(PdfError::decode("Invalid bits per pixel: " + std::to_string(args.bits)));
  }
  const std::optional<BmpLayout> layout = bmp_layout(args.bits, args.width, args.height);
  if (!layout) return fail(PdfError::decode("bitmap too large for a BMP file"));

  // Rows go out bottom-up, so the file is written front to back; each lands where a
  // positioned write of row y at pixel end - (y + 1) * linesize would put it.
  ZeroSkippingWriter out(*file);
  const Bytes header = bmp_header(args.bits, args.width, args.height, *layout);
  if (auto ok = out.bytes(header.data(), header.size()); !ok) return fail(std::move(ok.error()));
  RowOut row(out, args.bits == 24);
  for (std::int32_t y = args.height - 1; y >= 0; --y) {
    if (auto ok = row_parts(y, layout->linesize, row); !ok) return fail(std::move(ok.error()));
    row.end(layout->linesize);
  }
  if (auto ok = out.finish(layout->file_size); !ok) return fail(std::move(ok.error()));
  Result<FileStamp> written = file->commit();
  if (!written) return fail(std::move(written.error()));
  if (stamp != nullptr) *stamp = *written;
  return filename;
}

std::uint64_t source_row_bytes(const BmpSaveArgs& args) {
  return args.bits == 1 ? (std::uint64_t(args.width) + 7) / 8
                        : std::uint64_t(std::max(args.bytes_per_pixel, 0)) *
                              std::uint64_t(args.width);
}

}  // namespace

Result<std::string> save_bmp(std::uint64_t& seq, const BmpSaveArgs& args, FileStamp* stamp) {
  const std::uint64_t width_bytes = source_row_bytes(args);
  return write_bmp(seq, args, stamp, [&](std::int32_t y, std::uint64_t linesize, RowOut& row) {
    const std::uint64_t start = std::uint64_t(y) * width_bytes;
    if (start >= args.data.size()) return Result<void>{};
    const std::uint64_t n =
        std::min<std::uint64_t>(std::min(width_bytes, linesize), args.data.size() - start);
    return row.part(args.data.subspan(std::size_t(start), std::size_t(n)));
  });
}

Result<std::string> save_bmp_rows(std::uint64_t& seq, const BmpSaveArgs& args,
                                  const BmpRowFill& fill, FileStamp* stamp) {
  const std::uint64_t width_bytes = source_row_bytes(args);
  // Whole pixels of the 24-bit form in each piece; 1- and 8-bit pieces are whole pixels (or
  // whole bytes of packed pixels) at any size.
  const std::size_t piece_bytes = args.bits == 24 ? kBmpRowPieceBytes / 3 * 3 : kBmpRowPieceBytes;
  Bytes piece;
  return write_bmp(seq, args, stamp, [&](std::int32_t y, std::uint64_t linesize, RowOut& row) {
    const std::uint64_t row_bytes = std::min(width_bytes, linesize);
    for (std::uint64_t offset = 0; offset < row_bytes; offset += piece_bytes) {
      piece.assign(std::size_t(std::min<std::uint64_t>(piece_bytes, row_bytes - offset)), 0);
      fill(y, offset, piece);
      if (auto ok = row.part(piece); !ok) return ok;
    }
    return Result<void>{};
  });
}

}  // namespace veltrin
