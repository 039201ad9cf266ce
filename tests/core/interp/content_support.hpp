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

// An operation as "operands | operator" (or "| II..." for an inline image), without positions.
inline std::string describe_operation(const std::vector<PSToken>& operands,
                                      const ContentToken& op) {
  std::string out;
  for (const PSToken& operand : operands) out += describe(operand) + " ";
  out += "| ";
  if (const auto* keyword = op.keyword_if()) return out + keyword->debug_text();
  const auto& image = *op.inline_image_if();
  return out + "II" + describe(PSToken(image.dict)) + "{" + show_bytes(image.data.view()) + "}";
}

// The operations as next_operation hands them out.
inline std::vector<std::string> operations_all(std::vector<SharedBytes> segments) {
  PDFContentParser parser(std::move(segments));
  std::vector<std::string> out;
  std::vector<PSToken> operands{PSToken::integer(99)};  // stale contents are replaced
  while (auto op = parser.next_operation(operands)) out.push_back(describe_operation(operands, *op));
  if (parser.next_operation(operands)) out.push_back("<operation after the end>");
  return out;
}

// The same grouped from next_with_pos's tokens, as an interpreter reading them one at a time
// sees them: operands gather until an operator or inline image; trailing ones go unused.
inline std::vector<std::string> operations_from_tokens(std::vector<SharedBytes> segments) {
  PDFContentParser parser(std::move(segments));
  std::vector<std::string> out;
  std::vector<PSToken> operands;
  while (auto t = parser.next_with_pos()) {
    if (const PSToken* operand = t->token.operand_if()) {
      operands.push_back(*operand);
      continue;
    }
    out.push_back(describe_operation(operands, t->token));
    operands.clear();
  }
  return out;
}

}  // namespace veltrin::testing
