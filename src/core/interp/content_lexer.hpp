// The byte-level token reader of content streams, over a list of segments read as one stream.
// A token may start in one segment and end in the next.
//
// The parser above it recovers from an error by reading again one byte further on, so one
// broken token is read many times. The lexer keeps what the reads found so that recovery stays
// linear in the size of the content: the extent of the last stretch of whitespace and comments,
// which literal strings stay open to the end, and the one hexadecimal string that can.
#pragma once

#include <cstddef>
#include <optional>

#include "core/interp/segmented_cursor.hpp"
#include "core/interp/string_failure_map.hpp"
#include "core/model/bytes.hpp"
#include "core/parser/tokenizer.hpp"

namespace veltrin {

class SegmentedContentLexer {
 public:
  explicit SegmentedContentLexer(std::vector<SharedBytes> segments)
      : cursor_(std::move(segments)) {}

  // Nothing at the end of the content, a token with the position of its first byte, or an
  // error: TokenError "invalid number", or UnexpectedEof for a string still open at the end.
  TokenResult next_token();

  std::size_t tell() const { return cursor_.tell(); }
  void set_pos(std::size_t pos) { cursor_.set_pos(pos); }
  std::size_t total_len() const { return cursor_.total_len(); }
  const SegmentedCursor& cursor() const { return cursor_; }
  // Where the token of the last error started.
  std::size_t last_error_start() const { return last_error_start_; }

  // The raw data of an inline image, read from just after its ID operator: one whitespace
  // byte (CR LF counting as one) is skipped; the data end where `marker` stands followed by
  // whitespace or the end of the content, or else at the end of the content. One end of line
  // (CR LF, LF or CR) just before the marker is not part of the data. The marker and one
  // whitespace byte after it are consumed.
  SharedBytes read_inline_data(ByteView marker);

 private:
  void skip_whitespace_and_comments();
  TokenResult fail_at(std::size_t start, PdfError error);
  TokenResult parse_number(std::size_t start);
  TokenResult parse_keyword(std::size_t start);
  TokenResult parse_literal(std::size_t start);
  TokenResult parse_string(std::size_t start);
  TokenResult parse_hex_string(std::size_t start);

  SegmentedCursor cursor_;
  std::size_t query_start_ = 0;  // where the current read began
  std::size_t last_error_start_ = 0;

  // The last stretch of whitespace and comments skipped by a full scan: from `from`, skipping
  // led to `to`. Every line end in it is either whitespace between comments or the end of one,
  // so from any position inside, skipping reaches `to` as soon as it meets a line end or a "%";
  // only a word inside a comment, met first, ends it earlier.
  struct SkipMemo {
    bool valid = false;
    std::size_t from = 0;
    std::size_t to = 0;
  } skip_memo_;
  StringFailureMap string_failures_;
  // A hexadecimal string stays open only when nothing but hex digits and whitespace follows its
  // "<", so at most one position in a content stream can fail that way.
  std::optional<std::size_t> hex_failure_;
};

}  // namespace veltrin
