// Uncompressed Windows bitmaps of decoded images: 1-bit with a black-and-white palette, 8-bit
// with a gray ramp, 24-bit without a palette. The 40-byte information header, little-endian
// fields, rows stored bottom-up and padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/error/error.hpp"
#include "core/image/file_out.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

struct BmpSaveArgs {
  const std::filesystem::path& outdir;
  std::string_view name;
  std::int32_t bits;             // bits per pixel of the file: 1, 8 or 24
  std::int32_t width;            // at least 1
  std::int32_t height;           // at least 1
  std::int32_t bytes_per_pixel;  // in `data`: 1 for 1 and 8 bits, 3 for 24
  ByteView data;                 // rows top to bottom, unpadded
};

// Sizes of one bitmap file, in 64 bits: the format's 32-bit fields would wrap at widths the
// decoded-size ceiling still admits.
struct BmpLayout {
  std::uint32_t ncols = 0;          // palette entries
  std::uint64_t linesize = 0;       // bytes per stored row
  std::uint64_t pixel_offset = 0;   // 54 + 4 * ncols
  std::uint64_t file_size = 0;      // pixel_offset + linesize * height
};

// The file's sizes; nothing for bits other than 1, 8 and 24, for sizes below 1, or for a file
// of more than 2^32 - 1 bytes, which the format's size field cannot state.
std::optional<BmpLayout> bmp_layout(std::int32_t bits, std::int32_t width, std::int32_t height);

// The 54 header bytes and the palette.
Bytes bmp_header(std::int32_t bits, std::int32_t width, std::int32_t height,
                 const BmpLayout& layout);

// Names the file like every exported image (`seq` is incremented first), creates it, and writes
// the bitmap. Rows `data` does not reach, and the part of a row it covers only in part, are zero
// bytes. DecodeError "Invalid bits per pixel: {}" for other bits, and DecodeError "bitmap too
// large for a BMP file" for a file the format cannot describe; Io errors as the file system
// gives them, naming the file. A file that fails is not left behind. Returns the file name, and
// the written file's stamp in `stamp` when given.
Result<std::string> save_bmp(std::uint64_t& seq, const BmpSaveArgs& args,
                             FileStamp* stamp = nullptr);

// Bytes of a row made at a time by save_bmp_rows (whole pixels of the 24-bit form: a multiple
// of 3 below this size), so that the memory a row takes does not grow with its width.
inline constexpr std::size_t kBmpRowPieceBytes = 64 * 1024;

// Fills `piece` with the source bytes of image row `y` (top row 0) from byte `offset` of that row
// on: what save_bmp would read from `data` there. Pieces hold whole pixels.
using BmpRowFill =
    std::function<void(std::int32_t y, std::uint64_t offset, std::span<std::uint8_t> piece)>;

// save_bmp with the rows made a piece at a time (`data` is not read), so that an image expanded
// on the way (through a palette, say) is never held whole, nor one of its rows.
Result<std::string> save_bmp_rows(std::uint64_t& seq, const BmpSaveArgs& args,
                                  const BmpRowFill& fill, FileStamp* stamp = nullptr);

}  // namespace veltrin
