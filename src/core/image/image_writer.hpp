// Image export: one file per image in an output directory, the kind chosen from the image's
// filters, size, bits per component and colour space. Image codecs are written as they are
// (JPEG, JPEG 2000, JBIG2 made standalone); Group 4 fax data is decoded; decoded 1-bit, gray and
// RGB images, and indexed images through their palette, become bitmaps; anything else is written
// as decoded (or, past the decoded-size ceiling, raw) bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/error/error.hpp"
#include "core/image/bmp_writer.hpp"
#include "core/image/decode_limited.hpp"
#include "core/image/export_memo.hpp"
#include "core/image/file_out.hpp"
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

// What one export has spent (image_writer.cpp).
struct ExportAccount;

// A file an export wrote: its name (the last path component) and its stamp, read from the file
// while it was open.
struct WrittenFile {
  std::string name;
  FileStamp stamp;
};

class ImageWriter {
 public:
  // Creates the directory with its missing parents (an existing one is fine); Io otherwise. The
  // writer writes and decodes at most `byte_budget` bytes over its life (see
  // limits::kMaxImageExportBytes) and remembers up to `memo_entries` exports (see
  // ExportMemo); it takes the images of one document, unless the caller gives each export the
  // DocumentExport of its document.
  static Result<ImageWriter> create(std::filesystem::path outdir,
                                    std::uint64_t byte_budget = limits::kMaxImageExportBytes,
                                    std::size_t memo_entries = limits::kImageExportMemoEntries);

  // Writes one image and returns its file name (the last path component). The numbering counts
  // every file name formed, also when the file then cannot be written; an export that fails
  // before (decoding, JBIG2 segments, globals, the byte budget) uses no number and writes
  // nothing.
  //
  // Each export counts against the byte budget the larger of the file it writes and the bytes
  // its decoding made (every stage of every filter chain it decodes, the JBIG2 globals, the
  // decoded fax rows), also when it writes no file, and its decoding stops where it would pass
  // what is left of the budget. Once a file (or such a count) would have passed the budget,
  // every later export fails at once with InvalidArgument "image export budget of {} bytes used
  // up".
  //
  // A stream of the document (one with an object number) exported before with the same size,
  // bits and colour space is not decoded again: its earlier file is copied under the new name
  // (counted like any file), or its earlier failure is given again at once (counted nothing),
  // as long as the export is remembered and, for a file, the file is unchanged.
  Result<std::string> export_image(std::string_view name, const PDFStream& stream,
                                   ImageSize srcsize, std::int32_t bits,
                                   std::span<const std::string_view> colorspace);
  // The same, counted against `scope` instead of the writer's own: a caller that writes the
  // images of several documents keeps one DocumentExport per document.
  Result<std::string> export_image(std::string_view name, const PDFStream& stream,
                                   ImageSize srcsize, std::int32_t bits,
                                   std::span<const std::string_view> colorspace,
                                   DocumentExport& scope);

  // The next file's path: the name made safe, the next number, the extension with its dot.
  std::filesystem::path next_path(std::string_view name, std::string_view ext);
  Result<std::string> write_and_return_filename(std::string_view name, std::string_view ext,
                                                ByteView data);

  // Called with the path of each file an export has just written afresh (not a copy), once it
  // stands whole at its name and before the export returns: tests change what stands there in
  // that moment.
  void on_written(std::function<void(const std::filesystem::path&)> hook) {
    on_written_ = std::move(hook);
  }

  const std::filesystem::path& outdir() const { return outdir_; }
  std::uint64_t seq() const { return seq_; }
  // Bytes counted against the writer's own budget.
  std::uint64_t bytes_written() const { return own_.budget.used(); }

 private:
  ImageWriter(std::filesystem::path outdir, std::uint64_t byte_budget, std::size_t memo_entries)
      : outdir_(std::move(outdir)), own_(byte_budget, memo_entries) {}

  // A copy of the earlier file under the next name; nothing when it is gone or has changed.
  std::optional<Result<std::string>> copy_earlier(std::string_view name,
                                                  const ExportRecord& earlier,
                                                  ImageBudget& budget);
  void remember(ExportMemo& memo, const ExportKey& key, const Result<WrittenFile>& out,
                std::uint64_t seq_before, const ImageBudget& budget);

  Result<WrittenFile> write_file(std::string_view name, std::string_view ext, ByteView data,
                                 ExportAccount& account);
  // A file of `size` bytes that `body` writes.
  using FileBody = std::function<Result<void>(ZeroSkippingWriter&)>;
  Result<WrittenFile> write_file(std::string_view name, std::string_view ext, std::uint64_t size,
                                 const FileBody& body, ExportAccount& account);
  Result<WrittenFile> export_stream(std::string_view name, const PDFStream& stream,
                                    ImageSize srcsize, std::int32_t bits,
                                    std::span<const std::string_view> colorspace,
                                    ExportAccount& account);
  Result<WrittenFile> export_fax(std::string_view name, const PDFStream& stream,
                                 const FilterList& filters, ImageSize srcsize,
                                 std::span<const std::string_view> colorspace,
                                 ExportAccount& account);
  Result<WrittenFile> export_jbig2(std::string_view name, const FilterList& filters,
                                   ByteView data, ExportAccount& account);
  // `missing`: every byte of 1-bit data past `data` (rows a fax decode did not make).
  Result<WrittenFile> export_decoded(std::string_view name, const PDFStream& stream,
                                     ByteView data, ImageSize srcsize, std::int32_t bits,
                                     std::span<const std::string_view> colorspace,
                                     ExportAccount& account, std::uint8_t missing = 0);
  Result<WrittenFile> save_bitmap(const BmpSaveArgs& args, ExportAccount& account,
                                  const BmpRowFill* fill = nullptr);

  std::filesystem::path outdir_;
  std::uint64_t seq_ = 0;
  DocumentExport own_;
  std::function<void(const std::filesystem::path&)> on_written_;
};

}  // namespace veltrin
