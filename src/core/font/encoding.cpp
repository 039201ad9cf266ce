#include "core/font/encoding.hpp"

#include <optional>

#include "core/font/glyph_list.hpp"
#include "core/font/latin_encoding.hpp"

namespace veltrin {
namespace {

LatinColumn column_of(std::string_view name) {
  if (name == "MacRomanEncoding") return LatinColumn::MacRoman;
  if (name == "WinAnsiEncoding") return LatinColumn::WinAnsi;
  if (name == "PDFDocEncoding") return LatinColumn::PDFDoc;
  return LatinColumn::Standard;
}

}  // namespace

EncodingMap EncodingDB::get_encoding(std::string_view name, std::span<const DiffEntry> diff) {
  EncodingMap map;
  map.reserve(256);
  const LatinColumn column = column_of(name);
  for (const LatinEncodingRow& row : LATIN_ENCODING) {
    const auto code = row.code(column);
    if (!code) continue;
    if (auto text = name2unicode(row.name)) map.insert_or_assign(*code, std::move(*text));
  }
  apply_differences(map, diff);
  return map;
}

void apply_differences(EncodingMap& map, std::span<const DiffEntry> diff) {
  std::optional<std::uint8_t> cursor;  // inactive before the first code and after 255
  for (const DiffEntry& entry : diff) {
    if (const std::uint8_t* code = entry.code_if()) {
      cursor = *code;
      continue;
    }
    if (!cursor) continue;
    if (auto text = name2unicode(*entry.name_if())) map.insert_or_assign(*cursor, std::move(*text));
    cursor = *cursor == 255 ? std::nullopt : std::optional<std::uint8_t>(*cursor + 1);
  }
}

}  // namespace veltrin
