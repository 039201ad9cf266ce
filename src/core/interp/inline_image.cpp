#include "core/interp/inline_image.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace veltrin {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kExpandedKeys{{
    {"W", "Width"},
    {"H", "Height"},
    {"F", "Filter"},
    {"BPC", "BitsPerComponent"},
    {"CS", "ColorSpace"},
    {"IM", "ImageMask"},
    {"DP", "DecodeParms"},
}};

std::optional<std::string_view> expanded_key(std::string_view key) {
  for (const auto& [shortened, full] : kExpandedKeys) {
    if (key == shortened) return full;
  }
  return std::nullopt;
}

std::optional<PDFObject> scalar_object(const PSToken& token) {
  switch (token.type()) {
    case PSToken::Type::Int:
      return PDFObject::integer(*token.int_if());
    case PSToken::Type::Real:
      return PDFObject::real(*token.real_if());
    case PSToken::Type::Bool:
      return PDFObject::boolean(*token.bool_if());
    case PSToken::Type::String:
      return PDFObject::string(*token.string_if());
    case PSToken::Type::Literal:
      return PDFObject::name(token.literal_if()->name());
    default:
      return std::nullopt;
  }
}

// A dictionary's values must be scalars; any other value is null.
PDFObject inline_dict(const PSTokenDict& entries) {
  PDFDict out;
  for (const auto& [key, value] : entries) {
    out.insert_or_assign(key, scalar_object(value).value_or(PDFObject::null()));
  }
  return PDFObject::dict(std::move(out));
}

// One level of nesting is kept. An array keeps its scalars, and its nulls and dictionaries,
// which hold the places of filter parameters (/DP [null << /K -1 >>] goes with /F [/Fl /CCF]);
// nested arrays and other keywords are left out.
PDFObject inline_value(const PSToken& token) {
  if (auto scalar = scalar_object(token)) return std::move(*scalar);
  if (const PSTokenArray* items = token.array_if()) {
    PDFArray out;
    for (const PSToken& item : *items) {
      if (auto scalar = scalar_object(item)) {
        out.push_back(std::move(*scalar));
      } else if (const PSTokenDict* entries = item.dict_if()) {
        out.push_back(inline_dict(*entries));
      } else if (item.is_keyword(KeywordId::Null)) {
        out.push_back(PDFObject::null());
      }
    }
    return PDFObject::array(std::move(out));
  }
  if (const PSTokenDict* entries = token.dict_if()) return inline_dict(*entries);
  return PDFObject::null();
}

}  // namespace

PDFStream inline_image_stream(const InlineImage& image) {
  PDFDict attrs;
  for (const auto& [key, value] : image.dict) {
    std::string final_key = key;
    if (auto full = expanded_key(key)) {
      if (image.dict.contains(*full)) continue;
      final_key = *full;
    }
    attrs.insert_or_assign(std::move(final_key), inline_value(value));
  }
  return PDFStream(std::move(attrs), image.data);
}

}  // namespace veltrin
