// Image export: one file per image in an output directory, the kind chosen from the image's
// filters, size, bits per component and colour space. Image codecs are written as they are
// (JPEG, JPEG 2000, JBIG2 made standalone); Group 4 fax data is decoded; decoded 1-bit, gray and
// RGB images, and indexed images through their palette, become bitmaps; anything else is written
// as decoded (or, past the decoded-size ceiling, raw) bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/error/error.hpp"
#include "core/image/bmp_writer.hpp"
#include "core/image/filters.hpp"
#include "core/image/image_budget.hpp"
#include "core/limits.hpp"
#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// The decoded size no image export goes beyond: the decoded-size ceiling of every stream.
inline constexpr std::uint64_t IMAGE_DECODE_CAP = limits::kMaxDecodedStreamSize;

// Width and height in pixels, each absent when the stream does not give it as an integer.
using ImageSize = std::pair<std::optional<std::int32_t>, std::optional<std::int32_t>>;

// One colour-space name against a full name (exact) and its abbreviation (any ASCII case).
bool matches_colorspace(std::string_view name, std::string_view full_name,
                        std::string_view abbreviation);
bool is_device_gray_name(std::string_view name);  // DeviceGray, G
bool is_device_rgb_name(std::string_view name);   // DeviceRGB, RGB
bool is_device_cmyk_name(std::string_view name);  // DeviceCMYK, CMYK

// What an image's colour-space names say, from the first of them (an array colour space puts its
// family first, and a base space or other operands after it). Unknown: no names (a colour space
// given by reference), ICC-based, DeviceN and anything else whose components cannot be told.
enum class ColorFamily { Gray, RGB, CMYK, Indexed, OneComponent, ThreeComponents, Unknown };
ColorFamily color_family(std::span<const std::string_view> colorspace);

// Bytes of the decoded image: ceil(width / 8) * height for 1 bit, width * height * components
// for 8 bits, rows of whole bytes for the 2 and 4 bits of an indexed image; nothing for sizes
// below 1, other bits, or 8 bits in an unknown family.
std::optional<std::uint64_t> expected_image_len_uncapped(std::int32_t width, std::int32_t height,
                                                         std::int32_t bits,
                                                         std::span<const std::string_view>
                                                             colorspace);

// One byte per row for the first filter whose parameters ask for predictor 2 or 10 and above.
std::uint64_t predictor_overhead(const FilterList& filters, std::int32_t height);

class ImageWriter {
 public:
  // Creates the directory with its missing parents (an existing one is fine); Io otherwise. The
  // writer writes at most `byte_budget` bytes over its life (see limits::kMaxImageExportBytes).
  static Result<ImageWriter> create(std::filesystem::path outdir,
                                    std::uint64_t byte_budget = limits::kMaxImageExportBytes);

  // Writes one image and returns its file name (the last path component). The numbering counts
  // every file name formed, also when the file then cannot be written; an export that fails
  // before (decoding, JBIG2 segments, globals, the byte budget) uses no number and writes
  // nothing. An export that fails counts the bytes its decoding made against the byte budget as
  // a file would. Once a file (or such a count) would have passed the byte budget, every later
  // export fails at once with InvalidArgument "image export budget of {} bytes used up".
  Result<std::string> export_image(std::string_view name, const PDFStream& stream,
                                   ImageSize srcsize, std::int32_t bits,
                                   std::span<const std::string_view> colorspace);
  // The same, counted against `budget` instead of the writer's own: a caller that writes the
  // images of several documents keeps one budget per document.
  Result<std::string> export_image(std::string_view name, const PDFStream& stream,
                                   ImageSize srcsize, std::int32_t bits,
                                   std::span<const std::string_view> colorspace,
                                   ImageBudget& budget);

  // The next file's path: the name made safe, the next number, the extension with its dot.
  std::filesystem::path next_path(std::string_view name, std::string_view ext);
  Result<std::string> write_and_return_filename(std::string_view name, std::string_view ext,
                                                ByteView data) {
    return write_file(name, ext, data, budget_);
  }

  const std::filesystem::path& outdir() const { return outdir_; }
  std::uint64_t seq() const { return seq_; }
  // Bytes of the files this writer has begun to write against its own budget.
  std::uint64_t bytes_written() const { return budget_.used(); }

 private:
  ImageWriter(std::filesystem::path outdir, std::uint64_t byte_budget)
      : outdir_(std::move(outdir)), budget_(byte_budget) {}

  Result<std::string> write_file(std::string_view name, std::string_view ext, ByteView data,
                                 ImageBudget& budget);
  // `work` adds the bytes decoding made, kept or not.
  Result<std::string> export_stream(std::string_view name, const PDFStream& stream,
                                    ImageSize srcsize, std::int32_t bits,
                                    std::span<const std::string_view> colorspace,
                                    ImageBudget& budget, std::uint64_t& work);
  Result<std::string> export_fax(std::string_view name, const PDFStream& stream,
                                 const FilterList& filters, ImageSize srcsize,
                                 std::span<const std::string_view> colorspace,
                                 ImageBudget& budget, std::uint64_t& work);
  Result<std::string> export_decoded(std::string_view name, const PDFStream& stream,
                                     ByteView data, ImageSize srcsize, std::int32_t bits,
                                     std::span<const std::string_view> colorspace,
                                     ImageBudget& budget);
  Result<std::string> save_bitmap(const BmpSaveArgs& args, ImageBudget& budget,
                                  const BmpRowFill* fill = nullptr);

  std::filesystem::path outdir_;
  std::uint64_t seq_ = 0;
  ImageBudget budget_;
};

// The standalone JBIG2 file of an embedded JBIG2 image: its globals (from the JBIG2 filters'
// parameters, decoded within the ceiling, trailing line feeds dropped) followed by its data.
// `work`, when given, adds the bytes decoding the globals made.
Result<Bytes> build_jbig2_file(const FilterList& filters, ByteView data,
                               std::uint64_t* work = nullptr);

}  // namespace veltrin
