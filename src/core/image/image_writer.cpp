#include "core/image/image_writer.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "core/codec/jbig2.hpp"
#include "core/image/bmp_writer.hpp"
#include "core/image/decode_limited.hpp"
#include "core/image/fax_image.hpp"
#include "core/image/file_out.hpp"
#include "core/image/palette.hpp"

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
  const ColorFamily family = color_family(colorspace);
  if (family == ColorFamily::Indexed && (bits == 2 || bits == 4)) {
    return (w * std::uint64_t(bits) + 7) / 8 * h;
  }
  if (bits != 8) return std::nullopt;
  const std::optional<std::uint64_t> c = components(family);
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
                                        std::uint64_t byte_budget, std::size_t memo_entries) {
  std::error_code ec;
  std::filesystem::create_directories(outdir, ec);
  if (ec) return fail(file_error_at(ec, outdir));
  // An existing path that is not a directory is reported by some libraries as created.
  if (!std::filesystem::is_directory(outdir, ec)) {
    return fail(file_error_at(ec ? ec : std::make_error_code(std::errc::not_a_directory), outdir));
  }
  return ImageWriter(std::move(outdir), byte_budget, memo_entries);
}

std::filesystem::path ImageWriter::next_path(std::string_view name, std::string_view ext) {
  ++seq_;
  return outdir_ / image_file_name(name, seq_, ext);
}

// One export's account: the bytes its decoding made, held to what the budget has left, and
// whether a file has taken its charge.
struct ExportAccount {
  explicit ExportAccount(ImageBudget& b) : budget(b) { work.cap = b.limit() - b.used(); }

  // A file of `size` bytes, charged as the larger of it and what the decoding made beyond it.
  Result<void> take_file(std::uint64_t size) {
    charged = true;
    return budget.take(work.charge(size));
  }

  ImageBudget& budget;
  DecodeWork work;
  bool charged = false;
};

Result<std::string> ImageWriter::write_and_return_filename(std::string_view name,
                                                           std::string_view ext,
                                                           ByteView data) {
  ExportAccount account(own_.budget);
  Result<WrittenFile> written = write_file(name, ext, data, account);
  if (!written) return fail(std::move(written.error()));
  return std::move(written->name);
}

Result<WrittenFile> ImageWriter::write_file(std::string_view name, std::string_view ext,
                                            ByteView data, ExportAccount& account) {
  if (auto room = account.take_file(data.size()); !room) return fail(std::move(room.error()));
  const std::filesystem::path path = next_path(name, ext);
  Result<FileStamp> written = write_whole_file(path, data);
  if (!written) return fail(std::move(written.error()));
  return WrittenFile{path.filename().string(), *written};
}

Result<WrittenFile> ImageWriter::write_file(std::string_view name, std::string_view ext,
                                            std::uint64_t size, const FileBody& body,
                                            ExportAccount& account) {
  if (auto room = account.take_file(size); !room) return fail(std::move(room.error()));
  const std::filesystem::path path = next_path(name, ext);
  Result<OutFile> file = OutFile::create(path);
  if (!file) return fail(std::move(file.error()));
  ZeroSkippingWriter out(*file);
  if (auto written = body(out); !written) return fail(std::move(written.error()));
  if (auto finished = out.finish(size); !finished) return fail(std::move(finished.error()));
  Result<FileStamp> written = file->commit();
  if (!written) return fail(std::move(written.error()));
  return WrittenFile{path.filename().string(), *written};
}

Result<std::string> ImageWriter::export_image(std::string_view name, const PDFStream& stream,
                                              ImageSize srcsize, std::int32_t bits,
                                              std::span<const std::string_view> colorspace) {
  return export_image(name, stream, srcsize, bits, colorspace, own_);
}

Result<std::string> ImageWriter::export_image(std::string_view name, const PDFStream& stream,
                                              ImageSize srcsize, std::int32_t bits,
                                              std::span<const std::string_view> colorspace,
                                              DocumentExport& scope) {
  ImageBudget& budget = scope.budget;
  // Past the budget nothing more is decoded.
  if (budget.spent()) return fail(budget.take(0).error());
  const std::optional<ExportKey> key =
      scope.memo.capacity() > 0
          ? export_key(stream, srcsize.first, srcsize.second, bits, colorspace)
          : std::nullopt;
  if (key) {
    if (const ExportRecord* earlier = scope.memo.find(*key)) {
      if (earlier->error) return fail(*earlier->error);
      if (std::optional<Result<std::string>> copied = copy_earlier(name, *earlier, budget)) {
        return std::move(*copied);
      }
      scope.memo.forget(*key);
    }
  }
  const std::uint64_t seq_before = seq_;
  ExportAccount account(budget);
  Result<WrittenFile> out = export_stream(name, stream, srcsize, bits, colorspace, account);
  // An export that writes no file has still done its decoding, which counts as if written: a
  // small stream that inflates to the ceiling and then fails, drawn as an inline image ten
  // thousand times, would otherwise be decoded again on every draw. Decoding that the budget
  // cut short fails with the budget.
  if (!out && !account.charged) {
    if (auto room = budget.take(account.work.made); !room) return fail(std::move(room.error()));
  }
  if (out && on_written_) on_written_(outdir_ / out->name);
  if (key) remember(scope.memo, *key, out, seq_before, budget);
  if (!out) return fail(std::move(out.error()));
  return std::move(out->name);
}

std::optional<Result<std::string>> ImageWriter::copy_earlier(std::string_view name,
                                                             const ExportRecord& earlier,
                                                             ImageBudget& budget) {
  std::optional<EarlierFile> file = EarlierFile::open(earlier.file, earlier.stamp);
  if (!file) return std::nullopt;
  if (auto room = budget.take(file->size()); !room) return fail(std::move(room.error()));
  const std::filesystem::path path = next_path(name, earlier.ext);
  if (auto copied = file->copy_to(path); !copied) return fail(std::move(copied.error()));
  return path.filename().string();
}

// A file is remembered by the stamp it had when it was written, so that a file changed or
// removed since, or anything else put at its name, is not copied. A failure is remembered when
// it formed no file name and did not spend the budget: the same stream fails the same way
// again, while a file that could not be written may be written next time.
void ImageWriter::remember(ExportMemo& memo, const ExportKey& key,
                           const Result<WrittenFile>& out, std::uint64_t seq_before,
                           const ImageBudget& budget) {
  if (out) {
    const std::filesystem::path path = outdir_ / out->name;
    memo.put(key, ExportRecord{path, path.extension().string(), out->stamp, std::nullopt});
  } else if (seq_ == seq_before && !budget.spent()) {
    memo.put(key, ExportRecord{{}, {}, {}, out.error()});
  }
}

Result<WrittenFile> ImageWriter::export_stream(std::string_view name, const PDFStream& stream,
                                               ImageSize srcsize, std::int32_t bits,
                                               std::span<const std::string_view> colorspace,
                                               ExportAccount& account) {
  const FilterList filters = get_filters(stream);
  const std::string_view last = filters.empty() ? std::string_view{} : filters.back().name;
  if (is_ccitt_fax_decode(last)) {
    return export_fax(name, stream, filters, srcsize, colorspace, account);
  }
  const ByteView raw = stream.get_rawdata();

  bool too_large = false;
  std::uint64_t limit = IMAGE_DECODE_CAP;
  // The size in pixels says nothing of how long coded data (JPEG, JPEG 2000, JBIG2) is: a small
  // picture's can be longer than its pixels, so the filters in front of it decode up to the
  // ceiling.
  if (srcsize.first && srcsize.second && !is_pass_through(last)) {
    if (const auto expected =
            expected_image_len_uncapped(*srcsize.first, *srcsize.second, bits, colorspace)) {
      too_large = *expected > IMAGE_DECODE_CAP;
      limit = std::min(saturating_add(*expected, predictor_overhead(filters, *srcsize.second)),
                       IMAGE_DECODE_CAP);
    }
  }
  if (too_large) return write_file(name, ".bin", raw, account);

  // Data that no stage would change is written from the stream's own bytes, which count as
  // decoded ones would.
  Bytes decoded;
  ByteView data = raw;
  if (!filters.empty() && !is_pass_through(filters.front().name)) {
    Result<ByteView> out =
        decode_stream_data_limited(raw, filters, limit, decoded, &account.work);
    if (!out) return fail(std::move(out.error()));
    data = *out;
  } else {
    account.work.add(raw.size());
  }

  if (is_dct_decode(last)) return write_file(name, ".jpg", data, account);
  if (is_jpx_decode(last)) return write_file(name, ".jp2", data, account);
  if (is_jbig2_decode(last)) return export_jbig2(name, filters, data, account);
  return export_decoded(name, stream, data, srcsize, bits, colorspace, account);
}

// Fax data is one bit a pixel whatever the bits the caller gives. Group 4 data is decoded into
// the bitmap; what cannot be decoded (Group 3, broken data) is written as stored, never as a
// bitmap of its coded bytes.
Result<WrittenFile> ImageWriter::export_fax(std::string_view name, const PDFStream& stream,
                                            const FilterList& filters, ImageSize srcsize,
                                            std::span<const std::string_view> colorspace,
                                            ExportAccount& account) {
  const ByteView raw = stream.get_rawdata();
  const std::int32_t width = srcsize.first.value_or(0);
  const std::int32_t height = srcsize.second.value_or(0);
  const bool sized = width >= 1 && height >= 1;
  if (sized && (std::uint64_t(width) + 7) / 8 * std::uint64_t(height) > IMAGE_DECODE_CAP) {
    return write_file(name, ".bin", raw, account);
  }
  // The codes of a busy picture (dithered, halftone) can be several times its packed size, so
  // the filters in front of them decode up to the ceiling, as in front of JPEG data.
  const FilterList earlier(filters.begin(), filters.end() - 1);
  Bytes coded;
  ByteView data = raw;
  if (!earlier.empty()) {
    Result<ByteView> out =
        decode_stream_data_limited(raw, earlier, IMAGE_DECODE_CAP, coded, &account.work);
    if (!out) return fail(std::move(out.error()));
    data = *out;
  }
  if (sized) {
    if (std::optional<FaxRows> rows = decode_fax_image(data, fax_params(filters.back().params),
                                                       std::uint32_t(width),
                                                       std::uint32_t(height))) {
      // The fax decoder is one more decoding stage: codes read where they are stored count
      // only through their rows.
      account.work.add(rows->rows.size());
      return export_decoded(name, stream, rows->rows, srcsize, 1, colorspace, account,
                            rows->white);
    }
  }
  // Nothing decoded: the codes are written as they are, and count as such.
  if (earlier.empty()) account.work.add(raw.size());
  return write_file(name, ".bin", data, account);
}

namespace {

bool is_image_mask(const PDFStream& stream) {
  const PDFObject* mask = stream.get_any({"ImageMask", "IM"});
  const bool* flag = mask != nullptr ? mask->bool_if() : nullptr;
  return flag != nullptr && *flag;
}

}  // namespace

Result<WrittenFile> ImageWriter::export_decoded(std::string_view name, const PDFStream& stream,
                                                ByteView data, ImageSize srcsize,
                                                std::int32_t bits,
                                                std::span<const std::string_view> colorspace,
                                                ExportAccount& account, std::uint8_t missing) {
  const std::int32_t width = srcsize.first.value_or(0);
  const std::int32_t height = srcsize.second.value_or(0);
  if (width < 1 || height < 1) return write_file(name, ".bin", data, account);
  const ColorFamily family = color_family(colorspace);

  if (family == ColorFamily::Indexed) {
    if (const std::optional<IndexedPalette> palette =
            indexed_palette(stream, bits, &account.work)) {
      const std::uint64_t packed_row = (std::uint64_t(width) * std::uint64_t(bits) + 7) / 8;
      const std::int32_t channels = palette->channels;
      const BmpRowFill fill = [&](std::int32_t y, std::uint64_t offset,
                                  std::span<std::uint8_t> piece) {
        const std::uint64_t start = std::uint64_t(y) * packed_row;
        ByteView packed;
        if (start < data.size()) {
          packed = data.subspan(std::size_t(start),
                                std::size_t(std::min<std::uint64_t>(packed_row,
                                                                    data.size() - start)));
        }
        expand_indexed_row(*palette, packed, offset / std::uint64_t(channels), piece, missing);
      };
      return save_bitmap(
          BmpSaveArgs{outdir_, name, channels == 1 ? 8 : 24, width, height, channels, data},
          account, &fill);
    }
  }

  const BmpSaveArgs one_bit{outdir_, name, 1, width, height, 1, data};
  if (bits == 1) {
    // Gray in any form: DeviceGray, G, CalGray, or an ICC profile of one component.
    const PDFObject* space = stream.get_any({"ColorSpace", "CS"});
    const bool gray = family == ColorFamily::Gray ||
                      (!colorspace.empty() && colorspace.front() == "CalGray") ||
                      (space != nullptr && gray_rgb_cmyk_components(*space) == 1);
    const bool reversed = decode_is_reversed(stream) &&
                          (gray || family == ColorFamily::Indexed || is_image_mask(stream));
    if (!reversed && missing == 0) return save_bitmap(one_bit, account);
    // Decode [1 0]: the samples show the other way round.
    const std::uint8_t flip = reversed ? 0xFF : 0x00;
    const std::uint64_t row_bytes = (std::uint64_t(width) + 7) / 8;
    const BmpRowFill fill = [&](std::int32_t y, std::uint64_t offset,
                                std::span<std::uint8_t> piece) {
      const std::uint64_t start = std::uint64_t(y) * row_bytes + offset;
      const std::size_t have =
          start < data.size() ? std::size_t(std::min<std::uint64_t>(piece.size(),
                                                                     data.size() - start))
                              : 0;
      if (have > 0) std::copy_n(data.data() + start, have, piece.data());
      std::fill(piece.begin() + std::ptrdiff_t(have), piece.end(), missing);
      if (flip != 0) {
        for (std::uint8_t& b : piece) b = std::uint8_t(b ^ flip);
      }
    };
    return save_bitmap(one_bit, account, &fill);
  }
  if (bits == 8 && (family == ColorFamily::Gray || family == ColorFamily::Indexed)) {
    // An indexed image whose palette cannot be read shows its indices as grays.
    return save_bitmap(BmpSaveArgs{outdir_, name, 8, width, height, 1, data}, account);
  }
  if (bits == 8 && family == ColorFamily::RGB) {
    return save_bitmap(BmpSaveArgs{outdir_, name, 24, width, height, 3, data}, account);
  }
  return write_file(name, ".bin", data, account);
}

Result<WrittenFile> ImageWriter::save_bitmap(const BmpSaveArgs& args, ExportAccount& account,
                                             const BmpRowFill* fill) {
  const std::optional<BmpLayout> layout = bmp_layout(args.bits, args.width, args.height);
  if (!layout) return write_file(args.name, ".bin", args.data, account);
  if (auto room = account.take_file(layout->file_size); !room) {
    return fail(std::move(room.error()));
  }
  FileStamp stamp;
  Result<std::string> written =
      fill != nullptr ? save_bmp_rows(seq_, args, *fill, &stamp) : save_bmp(seq_, args, &stamp);
  if (!written) return fail(std::move(written.error()));
  return WrittenFile{std::move(*written), stamp};
}

// The globals come from the parameters of the JBIG2 filters, decoded within the ceiling, their
// trailing line feeds dropped; the file is written a segment at a time from the globals and the
// image's data, never joined nor held as a list, so that what it holds stays that data.
Result<WrittenFile> ImageWriter::export_jbig2(std::string_view name, const FilterList& filters,
                                              ByteView data, ExportAccount& account) {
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
  Bytes storage;
  ByteView globals_data;
  if (!globals.empty()) {
    Result<ByteView> decoded =
        decode_stream_data_limited(globals.front()->get_rawdata(), get_filters(*globals.front()),
                                   IMAGE_DECODE_CAP, storage, &account.work);
    if (!decoded) return fail(std::move(decoded.error()));
    globals_data = *decoded;
    while (!globals_data.empty() && globals_data.back() == 0x0A) {
      globals_data = globals_data.first(globals_data.size() - 1);
    }
  }
  const Jbig2Source source(globals_data, data);
  return write_file(name, ".jb2", jbig2_file_size(source), [&](ZeroSkippingWriter& out) {
    return write_jbig2_file(source, [&](ByteView piece) {
      return out.bytes(piece.data(), piece.size());
    });
  }, account);
}

}  // namespace veltrin
