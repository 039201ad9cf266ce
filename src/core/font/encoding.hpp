// Code-to-text maps of one-byte fonts: a base encoding of the Latin table, changed by a
// Differences list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

namespace veltrin {

// One element of a Differences array: a code that starts a run, or the glyph name for the next
// code of the run.
class DiffEntry {
 public:
  static DiffEntry code(std::uint8_t c) { return DiffEntry(c); }
  static DiffEntry name(std::string n) { return DiffEntry(std::move(n)); }

  const std::uint8_t* code_if() const { return std::get_if<std::uint8_t>(&value_); }
  const std::string* name_if() const { return std::get_if<std::string>(&value_); }
  bool operator==(const DiffEntry&) const = default;

 private:
  explicit DiffEntry(std::uint8_t c) : value_(c) {}
  explicit DiffEntry(std::string n) : value_(std::move(n)) {}
  std::variant<std::uint8_t, std::string> value_;
};

// One-byte code -> text (one character, or several for a ligature name). Shared read-only
// between the document's cache, fonts and threads once built.
struct EncodingMap : std::unordered_map<std::uint8_t, std::string> {
  using unordered_map::unordered_map;
};

// How an encoding turns a glyph name into text: by the glyph list alone (`name2unicode`), or, for
// the encoding of a font, also by TeX's glyph names where the list has none (`font_glyph_text`).
enum class GlyphNaming { GlyphList, Font };

struct EncodingDB {
  // The base encoding is chosen by exact name ("StandardEncoding", "MacRomanEncoding",
  // "WinAnsiEncoding", "PDFDocEncoding"); any other name gives StandardEncoding. Then the
  // Differences are applied: a code starts a run, each name sets the run's next code (a name
  // that does not convert leaves that code as it was), names before the first code and after
  // code 255 are ignored. Never fails.
  static EncodingMap get_encoding(std::string_view name, std::span<const DiffEntry> diff = {},
                                  GlyphNaming naming = GlyphNaming::GlyphList);
};

// Applies a Differences list to a map, by the rules of `EncodingDB::get_encoding`.
void apply_differences(EncodingMap& map, std::span<const DiffEntry> diff, GlyphNaming naming);

}  // namespace veltrin
