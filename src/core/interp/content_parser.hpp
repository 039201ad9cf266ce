// Turns a page's content streams, read as one stream, into operands, operators and inline
// images, one per call, each with the position of its first byte. It never fails: malformed
// input is skipped byte by byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "core/interp/content_lexer.hpp"
#include "core/model/bytes.hpp"
#include "core/parser/keyword.hpp"
#include "core/parser/tokenizer.hpp"

namespace veltrin {

struct InlineImage {
  PSTokenDict dict;  // keys without their slash
  SharedBytes data;  // the raw image bytes
  bool operator==(const InlineImage& other) const {
    return dict == other.dict && std::ranges::equal(data.view(), other.data.view());
  }
};

class ContentToken {
 public:
  enum class Kind : std::uint8_t { Operand, Keyword, InlineImage };
  using Value = std::variant<PSToken, Keyword, InlineImage>;

  static ContentToken operand(PSToken token) {
    return ContentToken(Value(std::in_place_index<0>, std::move(token)));
  }
  static ContentToken keyword(Keyword keyword) {
    return ContentToken(Value(std::in_place_index<1>, std::move(keyword)));
  }
  static ContentToken inline_image(InlineImage image) {
    return ContentToken(Value(std::in_place_index<2>, std::move(image)));
  }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const PSToken* operand_if() const { return std::get_if<0>(&value_); }
  const Keyword* keyword_if() const { return std::get_if<1>(&value_); }
  const InlineImage* inline_image_if() const { return std::get_if<2>(&value_); }
  PSToken* operand_if() { return std::get_if<0>(&value_); }
  InlineImage* inline_image_if() { return std::get_if<2>(&value_); }

  bool operator==(const ContentToken&) const = default;

 private:
  explicit ContentToken(Value v) : value_(std::move(v)) {}
  Value value_;
};

// A token with the global position of its first byte: the opening bracket of an array,
// dictionary or procedure, the ID operator of an inline image.
struct PositionedContentToken {
  std::size_t pos;
  ContentToken token;
};

class PDFContentParser {
 public:
  // The buffers are shared, not copied; empty ones are left out.
  explicit PDFContentParser(std::vector<SharedBytes> streams);

  // The next token, or nothing at the end of the content (and on every later call).
  std::optional<PositionedContentToken> next_with_pos();

  // The same content an operation at a time: the next operator, its operands put into
  // `operands` in order (replacing what it held), or an inline image (`operands` emptied);
  // nothing at the end of the content, whose trailing operands are dropped. What next_with_pos
  // hands out one token at a time, without moving each operand through a queue. A parser is
  // read through one of the two only.
  std::optional<ContentToken> next_operation(std::vector<PSToken>& operands);

 private:
  static constexpr std::size_t kContextItemsAtOpen = 16;
  struct Context {
    enum class Kind : std::uint8_t { Array, Dict, Proc };
    Kind kind;
    std::size_t pos;
    PSTokenArray items;
    std::size_t held = 0;  // tokens inside, nested ones included
  };

  // Stores an operand (or a keyword held like one) in the innermost context or on the operand
  // stack; `weight` counts the tokens already held inside it (an array's items).
  void store(std::size_t pos, PSToken&& token, std::size_t weight = 0);
  void open_context(Context::Kind kind, std::size_t pos);
  void close_context(Context::Kind kind);
  enum class Event : std::uint8_t { Operator, InlineImageStart, End };
  // Reads tokens into the operand stack and the open contexts up to the next operator (kept in
  // `event_keyword_`), the ID of an inline image, or the end of the content.
  Event read_to_event();
  // Moves the operand stack, in order, to `pending` as operands.
  void flush_operands();
  // Empties the operand stack.
  void drop_operands();
  PositionedContentToken read_inline_image(std::size_t id_pos);
  void recover_from_error();

  std::size_t pos_ = 0;
  std::size_t total_len_ = 0;
  // Tokens ready to be handed out, first in first out: those before `pending_next_` are gone.
  std::vector<PositionedContentToken> pending_;
  std::size_t pending_next_ = 0;
  // The operand stack: the operands and their positions.
  std::vector<PSToken> operands_;
  std::vector<std::size_t> operand_pos_;
  // The operator (or inline image ID) read_to_event stopped at, and its position.
  Keyword event_keyword_;
  std::size_t event_pos_ = 0;
  std::vector<Context> context_stack_;
  bool in_inline_dict_ = false;
  SegmentedContentLexer lexer_;
  // Openers met beyond the nesting bound whose closers have not come yet; tokens read meanwhile
  // are dropped.
  std::size_t skipped_depth_ = 0;
  // Tokens held in the operand stack and the open contexts, and the share of the operand stack.
  std::size_t held_ = 0;
  std::size_t operand_stack_held_ = 0;
};

// A dictionary from alternating keys and values: a name takes the item after it as its value
// (a later key replaces an earlier one); an item in key position that is not a name is skipped,
// and a last key without a value is dropped.
PSTokenDict build_dict(PSTokenArray items);

// The end marker of an inline image's data: "~>" when its F (or else Filter) entry is the name
// ASCII85Decode or A85, or an array starting with one of them; "EI" otherwise.
ByteView get_inline_eos(const PSTokenDict& dict);

}  // namespace veltrin
