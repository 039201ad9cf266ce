// PostScript-style tokenizer over PDF syntax: numbers, booleans, names, strings, delimiters and
// bare words, one token per call with the offset where it starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"
#include "core/parser/keyword.hpp"
#include "core/parser/unclosed_strings.hpp"

namespace veltrin {

class PSLiteral {
 public:
  explicit PSLiteral(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  bool operator==(const PSLiteral&) const = default;

 private:
  std::string name_;
};

class PSToken;
using PSTokenArray = std::vector<PSToken>;
using PSTokenDict = std::unordered_map<std::string, PSToken, TextHash, std::equal_to<>>;

// A token: the tokenizer makes the first six kinds; arrays and dictionaries come from the stack
// parser, whose nesting is bounded, so copies and comparisons may recurse.
class PSToken {
 public:
  enum class Type : std::uint8_t { Int, Real, Bool, Literal, Keyword, String, Array, Dict };
  using Value = std::variant<std::int64_t, double, bool, PSLiteral, veltrin::Keyword, Bytes,
                             PSTokenArray, PSTokenDict>;

  PSToken(Value v) : value_(std::move(v)) {}  // NOLINT: tokens are built from their payloads
  // The factories build the payload in place: the tokenizer makes one token per call.
  static PSToken integer(std::int64_t i) { return PSToken(std::in_place_index<0>, i); }
  static PSToken real(double d) { return PSToken(std::in_place_index<1>, d); }
  static PSToken boolean(bool b) { return PSToken(std::in_place_index<2>, b); }
  static PSToken literal(std::string name) {
    return PSToken(std::in_place_index<3>, std::move(name));
  }
  static PSToken keyword(veltrin::Keyword k) {
    return PSToken(std::in_place_index<4>, std::move(k));
  }
  static PSToken string(Bytes b) { return PSToken(std::in_place_index<5>, std::move(b)); }

  Type type() const { return static_cast<Type>(value_.index()); }
  const Value& value() const { return value_; }
  Value& value() { return value_; }

  const std::int64_t* int_if() const { return std::get_if<0>(&value_); }
  const double* real_if() const { return std::get_if<1>(&value_); }
  const bool* bool_if() const { return std::get_if<2>(&value_); }
  const PSLiteral* literal_if() const { return std::get_if<3>(&value_); }
  const veltrin::Keyword* keyword_if() const { return std::get_if<4>(&value_); }
  const Bytes* string_if() const { return std::get_if<5>(&value_); }
  const PSTokenArray* array_if() const { return std::get_if<6>(&value_); }
  const PSTokenDict* dict_if() const { return std::get_if<7>(&value_); }
  bool is_keyword(KeywordId id) const {
    const auto* k = keyword_if();
    return k && k->id() == id;
  }

  // Same variant and equal payloads; reals compare as doubles.
  bool operator==(const PSToken& other) const = default;

 private:
  template <std::size_t I, typename... Args>
  explicit PSToken(std::in_place_index_t<I> index, Args&&... args)
      : value_(index, std::forward<Args>(args)...) {}

  Value value_;
};

// A token with the offset of its first byte.
struct PositionedToken {
  std::uint64_t pos;
  PSToken token;
};

// nullopt means end of data (returned again on every later call).
using TokenResult = Result<std::optional<PositionedToken>>;

// Names read from object syntax hold one character per byte (U+0000 to U+00FF), as UTF-8.
std::string name_from_bytes(ByteView bytes);

class PSBaseParser {
 public:
  // Copies the bytes into a new shared buffer.
  static PSBaseParser from_bytes(ByteView bytes);
  // Reads a shared buffer without copying it.
  explicit PSBaseParser(SharedBytes data);
  // Reads a slice owned by the caller, who keeps it alive for the tokenizer's life.
  static PSBaseParser borrowed(ByteView data);

  TokenResult next_token();
  std::uint64_t tell() const { return pos_; }
  std::uint64_t token_pos() const { return token_pos_; }
  // Sets both the read position and the token start; at or past the end, the next call
  // reports end of data.
  void set_pos(std::uint64_t pos) {
    pos_ = pos;
    token_pos_ = pos;
  }
  ByteView data() const { return view_; }
  // Consults and feeds `strings` about literal strings that never close; the tokenizer's data
  // must be a slice of the buffer `strings` describes, starting at `offset` in it.
  void track_unclosed(const UnclosedStrings* strings, std::size_t offset) {
    unclosed_ = strings;
    unclosed_offset_ = offset;
  }

 private:
  PSBaseParser(SharedBytes owner, ByteView view) : owner_(std::move(owner)), view_(view) {}

  // Readers for one token kind, each given the offset of the token's first byte.
  TokenResult literal_string(std::size_t start);
  TokenResult hex_string(std::size_t start);
  TokenResult name(std::size_t start);
  TokenResult keyword(std::size_t start);
  TokenResult number(std::size_t start);

  SharedBytes owner_;  // empty for a borrowed slice
  ByteView view_;
  std::uint64_t pos_ = 0;
  std::uint64_t token_pos_ = 0;
  const UnclosedStrings* unclosed_ = nullptr;
  std::size_t unclosed_offset_ = 0;
};

}  // namespace veltrin
