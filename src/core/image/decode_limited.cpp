#include "core/image/decode_limited.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>

#include "core/codec/ascii85.hpp"
#include "core/codec/asciihex.hpp"
#include "core/codec/lzw.hpp"
#include "core/codec/predictor.hpp"
#include "core/codec/runlength.hpp"
#include "core/limits.hpp"

namespace veltrin {

namespace {

constexpr std::size_t kFlatePiece = 8192;
constexpr std::uint64_t kFlateFirstRoom = 64 * 1024;
constexpr std::uint64_t kIntermediateSlack = 4096;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

PdfError exceeds(std::uint64_t len, std::uint64_t max_len) {
  return PdfError::decode("decoded data exceeds expected size (" + std::to_string(len) + " > " +
                          std::to_string(max_len) + ")");
}

OutputLimit output_limit(MaxLen max_len) {
  if (!max_len) return std::nullopt;
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(*max_len, std::numeric_limits<std::size_t>::max()));
}

enum class Stage { Flate, LZW, ASCII85, ASCIIHex, RunLength, PassThrough, Other };

Stage stage_of(std::string_view name) {
  if (equals_ascii_ci(name, "FlateDecode") || equals_ascii_ci(name, "Fl")) return Stage::Flate;
  if (equals_ascii_ci(name, "LZWDecode") || equals_ascii_ci(name, "LZW")) return Stage::LZW;
  if (equals_ascii_ci(name, "ASCII85Decode") || equals_ascii_ci(name, "A85")) {
    return Stage::ASCII85;
  }
  if (equals_ascii_ci(name, "ASCIIHexDecode") || equals_ascii_ci(name, "AHx")) {
    return Stage::ASCIIHex;
  }
  if (equals_ascii_ci(name, "RunLengthDecode") || equals_ascii_ci(name, "RL")) {
    return Stage::RunLength;
  }
  if (is_pass_through(name)) return Stage::PassThrough;
  return Stage::Other;
}

// An integer parameter, or the default when it is absent or of another kind.
std::int64_t int_param(const PDFDict& params, std::string_view key, std::int64_t fallback) {
  const PDFObject* value = dict_get(params, key);
  const std::int64_t* i = value != nullptr ? value->int_if() : nullptr;
  return i != nullptr ? *i : fallback;
}

// Negative sizes read as the huge unsigned values they wrap to, which the predictors treat as
// rows longer than any data.
std::uint64_t size_param(const PDFDict& params, std::string_view key, std::int64_t fallback) {
  return static_cast<std::uint64_t>(int_param(params, key, fallback));
}

// Holds a stage's complete output to the limit; `made` receives its length, kept or not.
Result<Bytes> checked(Result<Bytes> out, MaxLen max_len, std::uint64_t& made) {
  if (!out) return out;
  made = out->size();
  if (auto ok = enforce_max_len(out->size(), max_len); !ok) return fail(std::move(ok.error()));
  return out;
}

// Nothing when the stage leaves the data as it is. `made` receives the bytes the stage made,
// also when it fails.
std::optional<Result<Bytes>> decode_stage(Stage stage, const ImageFilter& filter, ByteView data,
                                          MaxLen max_len, std::uint64_t& made) {
  made = 0;
  switch (stage) {
    case Stage::Flate:
      return flate_decode_limited(data, max_len, &made);
    case Stage::LZW: {
      const std::int64_t early = filter.params ? int_param(*filter.params, "EarlyChange", 1) : 1;
      // Cut to its low 32 bits, read as signed.
      const auto early32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(early));
      return checked(lzwdecode_with_earlychange(data, early32, output_limit(max_len)), max_len,
                     made);
    }
    case Stage::ASCII85:
      return checked(ascii85decode(data, output_limit(max_len)), max_len, made);
    case Stage::ASCIIHex:
      return checked(asciihexdecode(data, output_limit(max_len)), max_len, made);
    case Stage::RunLength:
      return checked(rldecode(data, output_limit(max_len)), max_len, made);
    case Stage::PassThrough:
    case Stage::Other:
      break;
  }
  return std::nullopt;
}

// A predictor's output with the PNG row-type bytes it dropped (one a complete row).
struct Predicted {
  Bytes data;
  std::uint64_t dropped = 0;
};

// Nothing when there is no predictor to undo.
std::optional<Result<Predicted>> predictor_stage(const PDFDict* params, ByteView data,
                                                 MaxLen max_len) {
  if (params == nullptr || params->empty()) return std::nullopt;
  const PDFObject* predictor = dict_get(*params, "Predictor");
  const std::int64_t* kind = predictor != nullptr ? predictor->int_if() : nullptr;
  if (kind == nullptr || (*kind != 2 && *kind < 10)) return std::nullopt;
  const std::uint64_t colors = size_param(*params, "Colors", 1);
  const std::uint64_t columns = size_param(*params, "Columns", 1);
  const std::uint64_t bpc = size_param(*params, "BitsPerComponent", 8);
  std::uint64_t unused = 0;
  if (*kind == 2) {
    Bytes out(data.begin(), data.end());
    apply_tiff_predictor(colors, columns, bpc, out);
    Result<Bytes> held = checked(std::move(out), max_len, unused);
    if (!held) return fail(std::move(held.error()));
    return Predicted{std::move(*held), 0};
  }
  Result<Bytes> held =
      checked(apply_png_predictor_strict(data, columns, colors, bpc), max_len, unused);
  if (!held) return fail(std::move(held.error()));
  // Rows were made, so the row length did not overflow: a row is the whole bytes of
  // colors * bpc * columns bits.
  const std::uint64_t row_bits = colors * bpc * columns;
  const std::uint64_t row_len = row_bits / 8 + (row_bits % 8 != 0 ? 1 : 0);
  const std::uint64_t rows = held->empty() ? 0 : held->size() / row_len;
  return Predicted{std::move(*held), rows};
}

}  // namespace

MaxLen intermediate_limit(MaxLen max_len) {
  if (!max_len) return std::nullopt;
  const std::uint64_t doubled = saturating_add(*max_len, *max_len);
  return std::min<std::uint64_t>(saturating_add(doubled, kIntermediateSlack),
                                 std::max<std::uint64_t>(*max_len, limits::kMaxDecodedStreamSize));
}

Result<void> enforce_max_len(std::uint64_t len, MaxLen max_len) {
  if (max_len && len > *max_len) return fail(exceeds(len, *max_len));
  return {};
}

Result<Bytes> flate_decode_limited(ByteView data, MaxLen max_len, std::uint64_t* produced) {
  std::uint64_t made = 0;
  struct Report {
    std::uint64_t& made;
    std::uint64_t* produced;
    ~Report() {
      if (produced != nullptr) *produced = made;
    }
  } report{made, produced};
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return fail(PdfError::decode("FlateDecode error: out of memory"));
  struct End {
    z_stream& z;
    ~End() { inflateEnd(&z); }
  } end{z};

  Bytes out;
  // Room for a usual image's expansion at first, then doubling, but never past the limit: the
  // buffer holds no more than the output may reach.
  const std::uint64_t room = max_len.value_or(std::numeric_limits<std::uint64_t>::max());
  out.reserve(std::min<std::uint64_t>(room, std::uint64_t(data.size()) * 8 + kFlateFirstRoom));
  std::array<std::uint8_t, kFlatePiece> piece;
  std::size_t fed = 0;
  for (;;) {
    if (z.avail_in == 0 && fed < data.size()) {
      const std::size_t n = std::min<std::size_t>(data.size() - fed, std::size_t{1} << 30);
      // zlib never writes through next_in; the cast only satisfies its pre-const interface.
      z.next_in = const_cast<Bytef*>(data.data() + fed);
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    const uInt in_before = z.avail_in;
    z.next_out = piece.data();
    z.avail_out = static_cast<uInt>(piece.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    // What a read made counts also when the read then fails.
    const std::size_t n = piece.size() - z.avail_out;
    made = saturating_add(made, n);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      const std::string why = z.msg != nullptr ? z.msg : "corrupt deflate stream";
      return fail(PdfError::decode("FlateDecode error: " + why));
    }
    if (n > 0) {
      const std::uint64_t reached = saturating_add(out.size(), n);
      if (max_len && reached > *max_len) return fail(exceeds(reached, *max_len));
      if (out.capacity() - out.size() < n) {
        out.reserve(std::min(room, std::max(reached, std::uint64_t(2) * out.size())));
      }
      out.insert(out.end(), piece.data(), piece.data() + n);
    }
    if (rc == Z_STREAM_END) break;
    // Nothing more can come: the input is used up (a stream cut short ends here, as a
    // success), or zlib could make no progress at all.
    const bool input_left = z.avail_in > 0 || fed < data.size();
    if (n == 0 && (!input_left || z.avail_in == in_before)) break;
  }
  return out;
}

void apply_tiff_predictor(std::uint64_t colors, std::uint64_t columns,
                          std::uint64_t bits_per_component, Bytes& data) {
  if (bits_per_component != 8) return;
  std::uint64_t row = 0;
  if (__builtin_mul_overflow(colors, columns, &row)) {
    row = std::numeric_limits<std::uint64_t>::max();
  }
  if (row == 0 || colors >= row) return;
  const std::size_t size = data.size();
  for (std::size_t start = 0; start < size;) {
    const std::size_t end = row >= size - start ? size : start + std::size_t(row);
    for (std::size_t i = start + std::size_t(colors); i < end; ++i) {
      data[i] = std::uint8_t(data[i] + data[i - std::size_t(colors)]);
    }
    start = end;
  }
}

namespace {

// The decoded data: a view of `raw` when no stage changed it (`owned` false), of `storage`
// otherwise.
Result<ByteView> decode_into(ByteView raw, const FilterList& filters, MaxLen max_len,
                             Bytes& storage, bool& owned, DecodeWork& work) {
  owned = false;
  // The last stage that decodes: the ones before it hand on data that is still encoded.
  std::size_t last_decoding = 0;
  for (std::size_t i = 0; i < filters.size(); ++i) {
    const Stage stage = stage_of(filters[i].name);
    if (stage == Stage::PassThrough) break;
    if (stage != Stage::Other) last_decoding = i;
  }
  const MaxLen encoded_limit = intermediate_limit(max_len);

  // The first stage that changes the data reads it where it is; each later one its
  // predecessor's output.
  ByteView current = raw;
  auto take = [&](Bytes&& out) {
    storage = std::move(out);
    current = storage;
    owned = true;
  };
  // A stage's limit, lowered to what the cap leaves.
  auto limit_of = [&](std::size_t i) {
    MaxLen limit = i < last_decoding ? encoded_limit : max_len;
    if (work.cap) {
      const std::uint64_t spent = work.beyond_largest();
      const std::uint64_t left = *work.cap > spent ? *work.cap - spent : 0;
      if (!limit || left < *limit) limit = left;
    }
    return limit;
  };
  auto failed = [&](PdfError error, std::uint64_t made) -> Result<ByteView> {
    work.add(made);
    if (work.cap && work.made > *work.cap) work.capped = true;
    return fail(std::move(error));
  };
  for (std::size_t i = 0; i < filters.size(); ++i) {
    const ImageFilter& filter = filters[i];
    const Stage stage = stage_of(filter.name);
    if (stage == Stage::PassThrough) break;
    // What this filter made, counted once its predictor has run.
    std::uint64_t made = 0;
    bool decodes = false;
    if (std::optional<Result<Bytes>> out =
            decode_stage(stage, filter, current, limit_of(i), made)) {
      if (!*out) return failed(std::move(out->error()), made);
      decodes = true;
      take(std::move(**out));
    }
    if (std::optional<Result<Predicted>> predicted =
            predictor_stage(filter.params, current, limit_of(i))) {
      // A predictor of its own counts what it read, stored bytes too.
      if (!*predicted) {
        return failed(std::move(predicted->error()), decodes ? made : current.size());
      }
      // A predictor replaces the rows its filter's stage made, and counts as that stage less the
      // row-type bytes it drops; one with no stage of its own makes a buffer of its own.
      made = decodes ? made - std::min(made, (*predicted)->dropped) : (*predicted)->data.size();
      take(std::move((*predicted)->data));
    }
    work.add(made);
    if (work.cap && work.beyond_largest() > *work.cap) {
      return failed(exceeds(work.beyond_largest(), *work.cap), 0);
    }
  }
  // Stored bytes handed on as they are.
  if (!owned) work.add(raw.size());
  return current;
}

}  // namespace

void DecodeWork::add(std::uint64_t bytes) {
  made = saturating_add(made, bytes);
  largest = std::max(largest, bytes);
}

std::uint64_t DecodeWork::charge(std::uint64_t file) const {
  return std::max(file, made - std::min(largest, file));
}

Result<ByteView> decode_stream_data_limited(ByteView raw, const FilterList& filters,
                                            MaxLen max_len, Bytes& storage, DecodeWork* work) {
  bool owned = false;
  DecodeWork own;
  return decode_into(raw, filters, max_len, storage, owned, work != nullptr ? *work : own);
}

Result<Bytes> decode_stream_data_limited(ByteView raw, const FilterList& filters,
                                         MaxLen max_len, DecodeWork* work) {
  Bytes data;
  bool owned = false;
  DecodeWork own;
  Result<ByteView> out =
      decode_into(raw, filters, max_len, data, owned, work != nullptr ? *work : own);
  if (!out) return fail(std::move(out.error()));
  if (!owned) data.assign(raw.begin(), raw.end());
  return data;
}

}  // namespace veltrin
