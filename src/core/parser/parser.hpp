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

  // The next finished top-level token, or nullopt at the end of the data.
  TokenResult next_object();
  std::uint64_t tell() const { return base_.tell(); }
  void set_pos(std::uint64_t pos) { base_.set_pos(pos); }

 private:
  struct Context {
    std::uint64_t pos;
    const char* kind;  // "array", "dict" or "proc"
    std::vector<PositionedToken> saved;
  };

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

  Result<PDFObject> parse_object();
  void push_back(PSToken token) { lookahead_.push_back(std::move(token)); }
  // The bytes from the tokenizer's position to the end; pushed-back tokens are not part of it.
  ByteView remaining() const;
  std::uint64_t tell() const { return base_.tell(); }
  void set_pos(std::uint64_t pos) { base_.set_pos(pos); }
  PSBaseParser& base() { return base_; }

 private:
  explicit PDFParser(PSBaseParser base) : base_(std::move(base)) {}

  PSBaseParser base_;
  std::vector<PSToken> lookahead_;  // last in, first out
};

}  // namespace veltrin
