// The tokens of a CMap stream read as one run of text, for the readers of ToUnicode streams and
// of embedded CMaps: hexadecimal strings, words (names and operators, numbers), and array
// brackets. Nothing is held but the position.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/font/font_text.hpp"

namespace veltrin::cmap_tokens {

enum class Kind { Hex, Word, Open, Close };

struct Token {
  Kind kind;
  std::string_view text;
};

inline bool is_delimiter(char c) { return c == '<' || c == '>' || c == '[' || c == ']'; }

// The tokens of a text, one at a time: a stream can hold millions, so they are never all held.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}

  std::optional<Token> next() {
    while (std::size_t n = white_space_at(text_, pos_)) pos_ += n;
    if (pos_ >= text_.size()) return std::nullopt;
    start_ = pos_;
    const char c = text_[pos_];
    if ((c == '<' || c == '>') && pos_ + 1 < text_.size() && text_[pos_ + 1] == c) {
      return take(Kind::Word, 2);  // dictionary brackets
    }
    if (c == '<') {
      const std::size_t gt = text_.find('>', pos_ + 1);
      if (gt == std::string_view::npos) {  // an unterminated "<" gives nothing
        pos_ = text_.size();
        return std::nullopt;
      }
      return take(Kind::Hex, gt + 1 - pos_);
    }
    if (c == '[') return take(Kind::Open, 1);
    if (c == ']') return take(Kind::Close, 1);
    if (c == '>') return take(Kind::Word, 1);
    std::size_t end = pos_ + 1;
    while (end < text_.size() && !is_delimiter(text_[end]) && white_space_at(text_, end) == 0) {
      ++end;
    }
    return take(Kind::Word, end - pos_);
  }
  std::size_t token_start() const { return start_; }  // of the token last returned
  std::size_t next_start() const { return pos_; }

 private:
  Token take(Kind kind, std::size_t length) {
    Token t{kind, text_.substr(pos_, length)};
    pos_ += length;
    return t;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t start_ = 0;
};

}  // namespace veltrin::cmap_tokens
