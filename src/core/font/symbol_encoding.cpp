#include "core/font/symbol_encoding.hpp"

#include "core/font/font_text.hpp"

namespace veltrin {
namespace {

std::shared_ptr<const EncodingMap> make_map(std::span<const symbol_encoding_data::CodeChar> rows) {
  EncodingMap map;
  map.reserve(rows.size());
  for (const auto& row : rows) map.insert_or_assign(row.code, char_text(row.character));
  return std::make_shared<const EncodingMap>(std::move(map));
}

// The name before a style suffix: producers write "Symbol,Bold" for a bold rendering.
std::string_view family(std::string_view basefont) {
  return basefont.substr(0, basefont.find(','));
}

}  // namespace

std::shared_ptr<const EncodingMap> standard_symbolic_encoding(std::string_view basefont) {
  // Leaked on purpose: worker threads may still read them while the program exits.
  static const auto* symbol =
      new std::shared_ptr<const EncodingMap>(make_map(symbol_encoding_data::symbol()));
  static const auto* dingbats =
      new std::shared_ptr<const EncodingMap>(make_map(symbol_encoding_data::zapf_dingbats()));
  const std::string_view name = family(basefont);
  if (name == "Symbol") return *symbol;
  if (name == "ZapfDingbats") return *dingbats;
  return nullptr;
}

}  // namespace veltrin
