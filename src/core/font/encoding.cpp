/*
 * Builds one-byte code-to-text maps. A column of the shared Latin table is chosen by name, and
 * each of its rows is turned into text. A Differences list then overwrites codes run by run.
 */
#include "core/font/encoding.hpp"

#include <optional>

#include "core/font/glyph_list.hpp"
#include "core/font/latin_encoding.hpp"
#include "core/font/tex_glyph_list.hpp"

namespace veltrin {
namespace {

LatinColumn column_of(std::string_view name) {
  if (name == "MacRomanEncoding") return LatinColumn::MacRoman;
  if (name == "WinAnsiEncoding") return LatinColumn::WinAnsi;
  if (name == "PDFDocEncoding") return LatinColumn::PDFDoc;
  return LatinColumn::Standard;
}

std::optional<std::string> glyph_text(std::string_view name, GlyphNaming naming) {
  if (naming == GlyphNaming::Font) return font_glyph_text(name);
  auto text = name2unicode(name);
  if (!text) return std::nullopt;
  return std::move(*text);
}

}  // namespace

EncodingMap EncodingDB::get_encoding(std::string_view name, std::span<const DiffEntry> diff,
                                     GlyphNaming naming) {
  EncodingMap map;
  map.reserve(256);
  const LatinColumn column = column_of(name);
  for (const LatinEncodingRow& row : LATIN_ENCODING) {
    // A row with no code in the chosen column is skipped, so its code stays unmapped unless the
    // Differences set it.
    const auto code = row.code(column);
    if (!code) continue;
    // Base rows always go through the glyph list, whatever the naming; naming affects only
    // Differences names.
    if (auto text = name2unicode(row.name)) map.insert_or_assign(*code, std::move(*text));
  }
  apply_differences(map, diff, naming);
  return map;
}

void apply_differences(EncodingMap& map, std::span<const DiffEntry> diff, GlyphNaming naming) {
  std::optional<std::uint8_t> cursor;  // inactive before the first code and after 255
  for (const DiffEntry& entry : diff) {
    if (const std::uint8_t* code = entry.code_if()) {
      cursor = *code;
      continue;
    }
    if (!cursor) continue;
    if (auto text = glyph_text(*entry.name_if(), naming)) {
      map.insert_or_assign(*cursor, std::move(*text));
    }
    // The cursor advances even when a name gives no text: in [32 /x /y /z], if /y does not
    // convert, 32 and 34 are set and 33 keeps its base text. After 255 names are skipped until a
    // new code.
    cursor = *cursor == 255 ? std::nullopt : std::optional<std::uint8_t>(*cursor + 1);
  }
}

}  // namespace veltrin
