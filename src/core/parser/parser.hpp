// The lenient PostScript-style stack parser and the strict PDF object parser.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/error/error.hpp"
#include "core/model/objects.hpp"
#include "core/parser/tokenizer.hpp"

namespace veltrin {

class PSStackParser {
 public:
  static PSStackParser from_bytes(ByteView bytes);
  explicit PSStackParser(SharedBytes data) : base_(std::move(data)) {}

  // The next finished top-level token, or nullopt at the end of the data. Tokenizer errors are
  // returned with the open constructs left open. An opening bracket, `<<` or `{` that would nest
  // deeper than limits::kMaxNestingDepth fails with "nesting too deep" at its offset and opens
  // nothing, so the tokens built here stay shallow.
  TokenResult next_object();
  std::uint64_t tell() const { return base_.tell(); }
  void set_pos(std::uint64_t pos) { base_.set_pos(pos); }

 private:
  enum class Kind : std::uint8_t { Array, Dict, Proc };
  struct Context {
    std::uint64_t pos;  // offset of the opening token
    Kind kind;
    std::vector<PositionedToken> saved;  // the enclosing working stack
  };

  // Opens a construct unless that would nest deeper than the limit (then a token error).
  Result<void> open(std::uint64_t pos, Kind kind);
  // Closes the innermost construct when it is of this kind; otherwise the closing word is dropped.
  void close(Kind kind);

  PSBaseParser base_;
  std::vector<PositionedToken> stack_;
  std::vector<Context> context_;
  std::vector<PositionedToken> results_;  // consumed from results_head_
  std::size_t results_head_ = 0;
};

class PDFParser {
 public:
  // Over a slice borrowed from the caller (no copy).
  static PDFParser borrowed(ByteView bytes) { return PDFParser(PSBaseParser::borrowed(bytes)); }
  // Over a copy of the bytes.
  static PDFParser from_bytes(ByteView bytes) {
    return PDFParser(PSBaseParser::from_bytes(bytes));
  }
  explicit PDFParser(SharedBytes data) : PDFParser(PSBaseParser(std::move(data))) {}

  // The next complete object. Arrays and dictionaries nested deeper than
  // limits::kMaxNestingDepth fail with "nesting too deep" at the offset of the opening token.
  Result<PDFObject> parse_object();
  // The next token read is the last one pushed. A pushed token counts as starting at the
  // tokenizer's current position.
  void push_back(PSToken token) {
    lookahead_.push_back(PositionedToken{base_.tell(), std::move(token)});
  }
  // The bytes from the tokenizer's position to the end; pushed-back tokens are not part of it.
  ByteView remaining() const;
  std::uint64_t tell() const { return base_.tell(); }
  void set_pos(std::uint64_t pos) { base_.set_pos(pos); }
  PSBaseParser& base() { return base_; }

 private:
  explicit PDFParser(PSBaseParser base) : base_(std::move(base)) {}

  // The next token: the last one pushed back, else the tokenizer's.
  TokenResult read_token();
  // The value of a token that neither opens nor closes an array or a dictionary.
  Result<PDFObject> token_to_object(PositionedToken token);

  PSBaseParser base_;
  // Last in, first out. Tokens pushed back while looking for `R` keep their offsets, so an error
  // about them can still name where they stand.
  std::vector<PositionedToken> lookahead_;
};

}  // namespace veltrin
