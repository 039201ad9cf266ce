// The character-to-glyph table ('cmap') of an embedded TrueType or OpenType program, inverted
// into a map from glyph id to text: the Unicode map of CID fonts whose CIDs are glyph ids.
// Subtables of platform 0, and of platform 3 with encoding 1 or 10, in formats 0, 2 and 4 are
// read; the font code ignores every error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/font/unicode_map.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

class TrueTypeFontError {
 public:
  enum class Kind : std::uint8_t { CMapNotFound, IoError, InvalidFormat };

  static TrueTypeFontError cmap_not_found() { return TrueTypeFontError(Kind::CMapNotFound, ""); }
  // Every read that runs past the end of the data.
  static TrueTypeFontError io_error() {
    return TrueTypeFontError(Kind::IoError, "failed to fill whole buffer");
  }
  static TrueTypeFontError invalid_format(std::string text) {
    return TrueTypeFontError(Kind::InvalidFormat, std::move(text));
  }

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  bool operator==(const TrueTypeFontError&) const = default;

 private:
  TrueTypeFontError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

template <typename T>
using TrueTypeResult = std::expected<T, TrueTypeFontError>;

// Big-endian reads at absolute positions, each checked against the end of the data in 64-bit
// arithmetic (offsets from the file are 32-bit and their sums may not fit).
class FontReader {
 public:
  explicit FontReader(ByteView data) : data_(data) {}
  std::size_t size() const { return data_.size(); }
  bool has(std::uint64_t pos, std::uint64_t length) const {
    return pos <= data_.size() && length <= data_.size() - pos;
  }
  std::optional<std::uint16_t> u16(std::uint64_t pos) const;
  std::optional<std::uint32_t> u32(std::uint64_t pos) const;
  std::optional<std::uint8_t> u8(std::uint64_t pos) const;

 private:
  ByteView data_;
};

class TrueTypeFont {
 public:
  struct TableEntry {
    std::uint32_t offset;
    std::uint32_t length;  // kept, but every read is bounded by the data alone
  };
  // Character code -> glyph id; a later insertion for a code replaces the earlier glyph.
  using CodeToGlyph = std::unordered_map<std::uint32_t, std::uint32_t>;

  // Reads the table directory: IoError below 12 bytes; records cut off by the end of the data
  // are dropped.
  static TrueTypeResult<TrueTypeFont> create(ByteView data);

  // CMapNotFound without a 'cmap' table or when the subtables read give no code at all.
  TrueTypeResult<UnicodeMap> create_unicode_map() const;

  const std::unordered_map<std::uint32_t, TableEntry>& tables() const { return tables_; }

 private:
  // Codes visited over all subtables of one call, against limits::kMaxTrueTypeCmapSteps.
  class StepBudget;

  explicit TrueTypeFont(ByteView data) : reader_(data) {}
  TrueTypeResult<void> parse_format_0(std::uint64_t offset, CodeToGlyph& map,
                                      StepBudget& steps) const;
  TrueTypeResult<void> parse_format_2(std::uint64_t offset, CodeToGlyph& map,
                                      StepBudget& steps) const;
  TrueTypeResult<void> parse_format_4(std::uint64_t offset, CodeToGlyph& map,
                                      StepBudget& steps) const;

  FontReader reader_;
  std::unordered_map<std::uint32_t, TableEntry> tables_;  // by big-endian tag
};

// The font program's glyph-to-text map. When several codes lead to one glyph, the lowest code
// gives the glyph's text.
TrueTypeResult<UnicodeMap> create_unicode_map_from_ttf(ByteView data);

}  // namespace veltrin
