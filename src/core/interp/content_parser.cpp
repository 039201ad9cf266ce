/*
 * Turns the lexer's tokens into operands, operators and inline images. read_to_event pulls tokens
 * and stores each operand either on the operand stack or in the innermost open array, dictionary
 * or procedure. It stops at an operator outside every context, at an ID after BI, or at the end of
 * the content. next_with_pos queues the operands and then the operator in pending_ and hands them
 * out one per call, while next_operation swaps the operand stack into the caller's vector. held_
 * counts the tokens held anywhere so that store can bound them.
 */
#include "core/interp/content_parser.hpp"

#include <algorithm>
#include <string_view>

#include "core/parser/byte_class.hpp"
#include "core/limits.hpp"

namespace veltrin {
namespace {

// Values are moved out of `items`, which is left holding moved-from entries. For example, [/A /B 1
// 2 /C] gives A = /B; 1 and 2 are skipped as non-name keys, and /C is dropped because it has no
// value.
void insert_pairs(PSTokenDict& dict, PSTokenArray& items) {
  for (std::size_t i = 0; i < items.size();) {
    const PSLiteral* key = items[i].literal_if();
    if (key && i + 1 < items.size()) {
      dict.insert_or_assign(key->name(), std::move(items[i + 1]));
      i += 2;
    } else {
      ++i;
    }
  }
}

}  // namespace

PSTokenDict build_dict(PSTokenArray items) {
  PSTokenDict dict;
  insert_pairs(dict, items);
  return dict;
}

ByteView get_inline_eos(const PSTokenDict& dict) {
  static constexpr std::string_view kAscii85 = "~>";
  static constexpr std::string_view kEndImage = "EI";
  auto filter = dict.find("F");
  if (filter == dict.end()) filter = dict.find("Filter");
  if (filter != dict.end()) {
    const PSToken* name = &filter->second;
    // An array of filters counts by its first element only; an empty array gives null and so "EI".
    if (const auto* array = name->array_if()) name = array->empty() ? nullptr : &array->front();
    const PSLiteral* literal = name ? name->literal_if() : nullptr;
    if (literal && (literal->name() == "ASCII85Decode" || literal->name() == "A85")) {
      return as_bytes(kAscii85);
    }
  }
  return as_bytes(kEndImage);
}

PDFContentParser::PDFContentParser(std::vector<SharedBytes> streams)
    : lexer_(std::move(streams)) {
  // Cached because both error recovery and the progress check in read_to_event clamp positions to
  // it.
  total_len_ = lexer_.total_len();
}

void PDFContentParser::store(std::size_t pos, PSToken&& token, std::size_t weight) {
  // Past the bound new tokens are dropped. An array or dictionary whose items got in before it
  // is kept whole: its items are held already, and each such closer adds one token only.
  if (held_ >= limits::kMaxPendingOperands && weight == 0) return;
  held_ += 1;
  if (!context_stack_.empty()) {
    Context& context = context_stack_.back();
    context.items.push_back(std::move(token));
    // The context's count includes nested tokens. For example, with [1 2] inside an open
    // dictionary, 1 and 2 add 2, and the closed array then adds 2 + 1 = 3 to the dictionary. A
    // mismatched close can then give back everything at once.
    context.held += weight + 1;
  } else {
    operands_.push_back(std::move(token));
    operand_pos_.push_back(pos);
    operand_stack_held_ += weight + 1;
  }
}

void PDFContentParser::open_context(Context::Kind kind, std::size_t pos) {
  if (context_stack_.size() >= limits::kMaxNestingDepth) {
    // All tokens up to the matching closer are dropped, the closer included.
    skipped_depth_ = 1;
    return;
  }
  context_stack_.push_back(Context{kind, pos, {}, 0});
  // Room for a typical text array at once, rather than growing it an item at a time.
  context_stack_.back().items.reserve(kContextItemsAtOpen);
}

void PDFContentParser::close_context(Context::Kind kind) {
  // A closer with no open context is ignored.
  if (context_stack_.empty()) return;
  Context context = std::move(context_stack_.back());
  context_stack_.pop_back();
  // A closer of the wrong kind throws away the open context and everything in it.
  if (context.kind != kind) {
    held_ -= context.held;
    return;
  }
  if (context.kind == Context::Kind::Dict) {
    store(context.pos, PSToken(build_dict(std::move(context.items))), context.held);
  } else {
    store(context.pos, PSToken(std::move(context.items)), context.held);
  }
}

void PDFContentParser::flush_operands() {
  for (std::size_t i = 0; i < operands_.size(); ++i) {
    pending_.push_back({operand_pos_[i], ContentToken::operand(std::move(operands_[i]))});
  }
  drop_operands();
}

void PDFContentParser::drop_operands() {
  operands_.clear();
  operand_pos_.clear();
  // Only the operand stack's share is subtracted; tokens in open contexts stay counted.
  held_ -= operand_stack_held_;
  operand_stack_held_ = 0;
}

PositionedContentToken PDFContentParser::read_inline_image(std::size_t id_pos) {
  in_inline_dict_ = false;
  // The operands gathered since BI are the image dictionary's keys and values. They are taken out
  // before drop_operands resets the counts.
  PSTokenArray items = std::exchange(operands_, {});
  drop_operands();
  InlineImage image;
  insert_pairs(image.dict, items);
  image.data = lexer_.read_inline_data(get_inline_eos(image.dict));
  // The lexer already stands past the image data, so pos_ follows it.
  pos_ = lexer_.tell();
  return {id_pos, ContentToken::inline_image(std::move(image))};
}

void PDFContentParser::recover_from_error() {
  // Reading resumes one byte further on after each error. A read that starts on whitespace
  // skips it and meets the same failing token again, so those reads are passed over at once.
  const std::size_t failed = lexer_.last_error_start();
  const SegmentedCursor& bytes = lexer_.cursor();
  // Trace: a read from 10 whose failing token starts at 13, with bytes 10 to 12 whitespace, gives
  // next = 14. When the failing token itself starts at 10, next = 11.
  std::size_t next = pos_ + 1;
  while (next <= failed) {
    const auto b = bytes.byte_at(next - 1);
    if (!b || !syntax::is_white(*b)) break;
    ++next;
  }
  pos_ = next;
  lexer_.set_pos(std::min(pos_, total_len_));
}

PDFContentParser::Event PDFContentParser::read_to_event() {
  for (;;) {
    auto read = lexer_.next_token();
    if (!read) {
      recover_from_error();
      continue;
    }
    // At the end, open contexts are discarded with their tokens; the callers reset held_.
    if (!*read) {
      context_stack_.clear();
      skipped_depth_ = 0;
      return Event::End;
    }
    std::size_t next = lexer_.tell();
    // When the lexer did not get past pos_ while content remains, it is moved one byte on, so each
    // read advances and the loop ends.
    if (next <= pos_ && pos_ < total_len_) {
      next = pos_ + 1;
      lexer_.set_pos(next);
    }
    pos_ = next;

    const std::size_t token_pos = static_cast<std::size_t>((*read)->pos);
    PSToken& token = (*read)->token;
    const Keyword* keyword = token.keyword_if();
    // Every closer lowers the depth, whatever its kind.
    if (skipped_depth_ > 0) {
      if (!keyword) continue;
      switch (keyword->id()) {
        case KeywordId::ArrayStart:
        case KeywordId::DictStart:
        case KeywordId::BraceOpen:
          ++skipped_depth_;
          break;
        case KeywordId::ArrayEnd:
        case KeywordId::DictEnd:
        case KeywordId::BraceClose:
          --skipped_depth_;
          break;
        default:
          break;
      }
      continue;
    }
    if (!keyword) {
      store(token_pos, std::move(token));
      continue;
    }
    switch (keyword->id()) {
      case KeywordId::ArrayStart:
        open_context(Context::Kind::Array, token_pos);
        continue;
      case KeywordId::DictStart:
        open_context(Context::Kind::Dict, token_pos);
        continue;
      case KeywordId::BraceOpen:
        open_context(Context::Kind::Proc, token_pos);
        continue;
      case KeywordId::ArrayEnd:
        close_context(Context::Kind::Array);
        continue;
      case KeywordId::DictEnd:
        close_context(Context::Kind::Dict);
        continue;
      case KeywordId::BraceClose:
        close_context(Context::Kind::Proc);
        continue;
      case KeywordId::BI:
        in_inline_dict_ = true;
        // Operands before BI belong to no operator and are dropped.
        drop_operands();
        continue;
      case KeywordId::ID:
        if (in_inline_dict_) {
          event_pos_ = token_pos;
          return Event::InlineImageStart;
        }
        // An ID without a BI before it is passed on as an ordinary operator.
        break;
      case KeywordId::EI:
        continue;
      default:
        break;
    }
    // Inside a context or an inline-image dictionary, a keyword is held like an operand.
    if (!context_stack_.empty() || in_inline_dict_) {
      store(token_pos, std::move(token));
      continue;
    }
    event_pos_ = token_pos;
    event_keyword_ = std::get<Keyword>(std::move(token.value()));
    return Event::Operator;
  }
}

std::optional<PositionedContentToken> PDFContentParser::next_with_pos() {
  if (pending_next_ == pending_.size()) {
    pending_.clear();
    pending_next_ = 0;
    switch (read_to_event()) {
      case Event::End:
        // Trailing operands are handed out as operands, unlike next_operation, which drops them.
        // Later calls reach End again and return nothing.
        flush_operands();
        held_ = 0;
        break;
      case Event::InlineImageStart:
        // This returns directly without passing through the queue, which was just emptied.
        return read_inline_image(event_pos_);
      case Event::Operator:
        flush_operands();
        pending_.push_back({event_pos_, ContentToken::keyword(std::move(event_keyword_))});
        break;
    }
  }
  if (pending_next_ == pending_.size()) return std::nullopt;
  return std::move(pending_[pending_next_++]);
}

std::optional<ContentToken> PDFContentParser::next_operation(std::vector<PSToken>& operands) {
  switch (read_to_event()) {
    case Event::End:
      operands.clear();
      drop_operands();
      held_ = 0;
      return std::nullopt;
    case Event::InlineImageStart:
      operands.clear();
      return std::move(read_inline_image(event_pos_).token);
    case Event::Operator:
      break;
  }
  // After the swap, the caller's old contents sit in operands_ and are cleared by drop_operands
  // along with the counts.
  operands.swap(operands_);
  drop_operands();  // what the caller's vector held before
  return ContentToken::keyword(std::move(event_keyword_));
}

}  // namespace veltrin
