/*
 * Reads an embedded TrueType program's table directory and inverts its character map into entries
 * from glyph id to text. create records each directory entry by tag. create_unicode_map finds the
 * cmap table, reads every encoding record, and hands each Unicode record's subtable to the parser
 * for its format. All parsers write into one code-to-glyph map, so a later subtable overwrites
 * codes an earlier one set. One StepBudget spans all subtables of a call and bounds the codes
 * visited.
 */
#include "core/font/truetype.hpp"

#include <algorithm>
#include <vector>

#include "core/font/font_text.hpp"
#include "core/limits.hpp"

namespace veltrin {
namespace {

constexpr std::uint32_t kCmapTag = 0x636D6170;  // "cmap"

// The glyph a code maps to through a glyph array value g and the segment's delta.
std::uint32_t glyph_from_array(std::uint16_t g, std::int16_t delta) {
  // Glyph value 0 stays 0; any other takes the delta modulo 65536 through the 16-bit cast, so g
  // 65535 with delta 2 gives 1.
  return g == 0 ? 0 : static_cast<std::uint16_t>(g + delta);
}

struct EncodingRecord {
  std::uint16_t platform;
  std::uint16_t encoding;
  std::uint32_t offset;
};

bool is_unicode_record(const EncodingRecord& r) {
  // Platform 0 with any encoding, or platform 3 with encoding 1 or 10; other records are never
  // read.
  return r.platform == 0 || (r.platform == 3 && (r.encoding == 1 || r.encoding == 10));
}

}  // namespace

std::optional<std::uint8_t> FontReader::u8(std::uint64_t pos) const {
  if (!has(pos, 1)) return std::nullopt;
  return data_[pos];
}

std::optional<std::uint16_t> FontReader::u16(std::uint64_t pos) const {
  if (!has(pos, 2)) return std::nullopt;
  return static_cast<std::uint16_t>(data_[pos] << 8 | data_[pos + 1]);
}

std::optional<std::uint32_t> FontReader::u32(std::uint64_t pos) const {
  if (!has(pos, 4)) return std::nullopt;
  return std::uint32_t{data_[pos]} << 24 | std::uint32_t{data_[pos + 1]} << 16 |
         std::uint32_t{data_[pos + 2]} << 8 | data_[pos + 3];
}

class TrueTypeFont::StepBudget {
 public:
  // Takes n steps, or fails once more than the bound would have been taken.
  TrueTypeResult<void> take(std::uint64_t n) {
    // Nothing is taken on failure, and a request equal to what is left succeeds and leaves zero.
    if (n > left_) {
      return std::unexpected(TrueTypeFontError::invalid_format(
          "cmap subtables take more than " + std::to_string(limits::kMaxTrueTypeCmapSteps) +
          " code steps"));
    }
    left_ -= n;
    return {};
  }

 private:
  std::uint64_t left_ = limits::kMaxTrueTypeCmapSteps;
};

TrueTypeResult<TrueTypeFont> TrueTypeFont::create(ByteView data) {
  TrueTypeFont font(data);
  const FontReader& r = font.reader_;
  if (r.size() < 12) return std::unexpected(TrueTypeFontError::io_error());
  // The 12-byte check above makes this read present. Each 16-byte record holds the tag, a field
  // not read, the offset and the length; a repeated tag keeps its last record.
  const std::uint16_t num_tables = *r.u16(4);
  for (std::uint64_t i = 0, pos = 12; i < num_tables && r.has(pos, 16); ++i, pos += 16) {
    font.tables_.insert_or_assign(*r.u32(pos), TableEntry{*r.u32(pos + 8), *r.u32(pos + 12)});
  }
  return font;
}

TrueTypeResult<UnicodeMap> TrueTypeFont::create_unicode_map() const {
  auto cmap = tables_.find(kCmapTag);
  if (cmap == tables_.end()) return std::unexpected(TrueTypeFontError::cmap_not_found());
  const std::uint64_t base = cmap->second.offset;
  const FontReader& r = reader_;
  // The table offset is not checked against the data here; this read fails instead when it lies
  // past the end.
  auto num_records = r.u16(base + 2);
  if (!num_records) return std::unexpected(TrueTypeFontError::io_error());
  std::vector<EncodingRecord> records;
  records.reserve(*num_records);
  for (std::uint64_t i = 0; i < *num_records; ++i) {
    const std::uint64_t pos = base + 4 + 8 * i;
    // A record cut off by the end of the data fails the whole call, unlike the directory records
    // in create.
    if (!r.has(pos, 8)) return std::unexpected(TrueTypeFontError::io_error());
    records.push_back({*r.u16(pos), *r.u16(pos + 2), *r.u32(pos + 4)});
  }

  CodeToGlyph map;
  StepBudget steps;
  for (const EncodingRecord& record : records) {
    if (!is_unicode_record(record)) continue;
    // Subtable offsets count from the start of the cmap table; the sum is taken in 64 bits.
    const std::uint64_t sub = base + record.offset;
    if (!r.has(sub, 6)) return std::unexpected(TrueTypeFontError::io_error());
    TrueTypeResult<void> read;
    switch (*r.u16(sub)) {
      case 0: read = parse_format_0(sub, map, steps); break;
      case 2: read = parse_format_2(sub, map, steps); break;
      case 4: read = parse_format_4(sub, map, steps); break;
      default: break;  // other formats are skipped
    }
    // A failing subtable discards every code read so far; a skipped format leaves read
    // default-constructed, which holds success.
    if (!read) return std::unexpected(std::move(read.error()));
  }
  if (map.empty()) return std::unexpected(TrueTypeFontError::cmap_not_found());

  // The lowest code that leads to a glyph names it, whatever order the map holds the codes in.
  std::unordered_map<std::uint32_t, std::uint32_t> lowest_code;
  for (const auto& [code, glyph] : map) {
    // Codes that are not scalar values give no text, so a glyph reached only by such codes gets no
    // entry.
    if (!is_scalar_value(code)) continue;
    auto [it, inserted] = lowest_code.try_emplace(glyph, code);
    // Codes 0x61 then 0x41 for glyph 36 leave 0x41, whichever the map yields first.
    if (!inserted && code < it->second) it->second = code;
  }
  UnicodeMap unicode;
  for (const auto& [glyph, code] : lowest_code) unicode.add_cid2unichr(glyph, char_text(code));
  return unicode;
}

TrueTypeResult<void> TrueTypeFont::parse_format_0(std::uint64_t offset, CodeToGlyph& map,
                                                  StepBudget& steps) const {
  // Format, length and language fill the first 6 bytes; 256 one-byte glyph ids follow.
  if (!reader_.has(offset + 6, 256)) return std::unexpected(TrueTypeFontError::io_error());
  if (auto r = steps.take(256); !r) return r;
  for (std::uint32_t code = 0; code < 256; ++code) {
    map.insert_or_assign(code, *reader_.u8(offset + 6 + code));
  }
  return {};
}

TrueTypeResult<void> TrueTypeFont::parse_format_4(std::uint64_t offset, CodeToGlyph& map,
                                                  StepBudget& steps) const {
  const FontReader& r = reader_;
  if (!r.has(offset + 6, 8)) return std::unexpected(TrueTypeFontError::io_error());
  // The field holds twice the segment count; the header fields take 14 bytes before the end codes.
  const std::uint64_t seg_count = *r.u16(offset + 6) / 2;
  const std::uint64_t end_codes = offset + 14;
  const std::uint64_t start_codes = end_codes + 2 * seg_count + 2;  // after the reserved pad
  const std::uint64_t deltas = start_codes + 2 * seg_count;
  const std::uint64_t range_offsets = deltas + 2 * seg_count;
  // The four arrays lie back to back, so bounding the last one bounds all of them.
  if (seg_count > 0 && !r.has(range_offsets, 2 * seg_count)) {
    return std::unexpected(TrueTypeFontError::io_error());
  }
  // Copying the four arrays counts as work too: many records may name one subtable.
  if (auto t = steps.take(seg_count); !t) return t;
  std::vector<std::uint16_t> end(seg_count), start(seg_count), delta(seg_count), range(seg_count);
  for (std::uint64_t k = 0; k < seg_count; ++k) {
    end[k] = *r.u16(end_codes + 2 * k);
    start[k] = *r.u16(start_codes + 2 * k);
    delta[k] = *r.u16(deltas + 2 * k);
    range[k] = *r.u16(range_offsets + 2 * k);
  }
  for (std::uint64_t k = 0; k < seg_count; ++k) {
    // A reversed segment maps nothing and is charged nothing.
    if (start[k] > end[k]) continue;
    if (auto t = steps.take(std::uint64_t{end[k]} - start[k] + 1); !t) return t;
    const auto d = static_cast<std::int16_t>(delta[k]);
    // Code 65535 ends the run: the loop bound is exclusive in 32 bits, so nothing wraps.
    for (std::uint32_t c = start[k]; c <= end[k]; ++c) {
      if (range[k] == 0) {
        // With no range offset the glyph is the code plus the delta modulo 65536, and glyph 0 is
        // not kept as in glyph_from_array: code 0x41 with delta -29 gives 36.
        map.insert_or_assign(c, static_cast<std::uint16_t>(c + d));
        continue;
      }
      // The range offset is in bytes from its own entry: segment 1 with offset 4, for the code 3
      // past its start, reads at range_offsets + 2 + 4 + 6.
      const std::uint64_t pos =
          range_offsets + 2 * k + range[k] + 2 * (std::uint64_t{c} - start[k]);
      auto g = r.u16(pos);
      if (!g) return std::unexpected(TrueTypeFontError::io_error());
      map.insert_or_assign(c, glyph_from_array(*g, d));
    }
  }
  return {};
}

TrueTypeResult<void> TrueTypeFont::parse_format_2(std::uint64_t offset, CodeToGlyph& map,
                                                  StepBudget& steps) const {
  const FontReader& r = reader_;
  const std::uint64_t keys = offset + 6;
  // 256 two-byte subheader keys follow the 6-byte header.
  if (!r.has(keys, 512)) return std::unexpected(TrueTypeFontError::io_error());
  std::uint16_t largest_key = 0;
  for (std::uint64_t j = 0; j < 256; ++j) {
    largest_key = std::max(largest_key, *r.u16(keys + 2 * j));
  }
  // Keys are byte offsets into 8-byte subheaders, so a largest key of 16 gives 3 subheaders, 0 to
  // 2.
  const std::size_t count = largest_key / 8 + 1;
  // The high byte of each subheader: the last j whose key points at it (0 for subheader 0 and
  // for subheaders no key points at).
  std::vector<std::uint32_t> high_byte(count, 0);
  for (std::uint32_t j = 0; j < 256; ++j) {
    // Key 0 selects subheader 0, used for single-byte codes, so it leaves that subheader's high
    // byte at 0.
    if (const std::uint16_t key = *r.u16(keys + 2 * j); key != 0) high_byte[key / 8] = j;
  }

  struct SubHeader {
    std::uint16_t first_code;
    std::uint16_t entry_count;
    std::int16_t id_delta;
    std::uint64_t glyphs;  // position of the first glyph value
  };
  if (auto t = steps.take(count); !t) return t;
  std::vector<SubHeader> subheaders;
  subheaders.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t pos = keys + 512 + 8 * i;
    if (!r.has(pos, 8)) return std::unexpected(TrueTypeFontError::io_error());
    subheaders.push_back({*r.u16(pos), *r.u16(pos + 2),
                          static_cast<std::int16_t>(*r.u16(pos + 4)), pos + 6 + *r.u16(pos + 6)});
  }
  for (std::size_t i = 0; i < count; ++i) {
    const SubHeader& s = subheaders[i];
    if (s.entry_count == 0) continue;
    if (auto t = steps.take(s.entry_count); !t) return t;
    // first_code 0x40 under high byte 0x81 starts at code 0x8140.
    std::uint32_t code = s.first_code + 256 * high_byte[i];
    for (std::uint64_t e = 0; e < s.entry_count; ++e, ++code) {
      auto g = r.u16(s.glyphs + 2 * e);
      if (!g) return std::unexpected(TrueTypeFontError::io_error());
      map.insert_or_assign(code, glyph_from_array(*g, s.id_delta));
    }
  }
  return {};
}

TrueTypeResult<UnicodeMap> create_unicode_map_from_ttf(ByteView data) {
  auto font = TrueTypeFont::create(data);
  if (!font) return std::unexpected(std::move(font.error()));
  return font->create_unicode_map();
}

}  // namespace veltrin
