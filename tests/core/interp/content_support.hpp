// Helpers of the content lexer and parser tests: one-line descriptions of the parser's tokens,
// and the reading rules in their most literal form, as a reference.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/interp/content_parser.hpp"
#include "core/model/bytes.hpp"
#include "parser/describe.hpp"

namespace veltrin::testing {

inline std::string describe(const PositionedContentToken& t) {
  std::string out = std::to_string(t.pos) + ":";
  if (const auto* operand = t.token.operand_if()) return out + describe(*operand);
  if (const auto* keyword = t.token.keyword_if()) return out + keyword->debug_text();
  const auto& image = *t.token.inline_image_if();
  return out + "II" + describe(PSToken(image.dict)) + "{" + show_bytes(image.data.view()) + "}";
}

// The content split into segments at the given offsets (sorted; repeats make empty segments).
inline std::vector<SharedBytes> split(std::string_view content,
                                      const std::vector<std::size_t>& cuts) {
  std::vector<SharedBytes> segments;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    segments.push_back(SharedBytes::copy_of(as_bytes(content.substr(from, cut - from))));
    from = cut;
  }
  segments.push_back(SharedBytes::copy_of(as_bytes(content.substr(from))));
  return segments;
}

inline std::vector<std::string> parse_all(std::vector<SharedBytes> segments) {
  PDFContentParser parser(std::move(segments));
  std::vector<std::string> out;
  while (auto t = parser.next_with_pos()) out.push_back(describe(*t));
  // The end is reported again on every later call.
  if (parser.next_with_pos()) out.push_back("<token after the end>");
  return out;
}

inline std::vector<std::string> parse_all(std::string_view content,
                                          const std::vector<std::size_t>& cuts = {}) {
  return parse_all(split(content, cuts));
}

}  // namespace veltrin::testing
