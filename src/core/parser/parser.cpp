#include "core/parser/parser.hpp"

#include <algorithm>
#include <iterator>

#include "core/limits.hpp"

namespace veltrin {
namespace {

constexpr const char* kTooDeep = "nesting too deep";

}  // namespace

// ---- PSStackParser ----

PSStackParser PSStackParser::from_bytes(ByteView bytes) {
  return PSStackParser(SharedBytes::copy_of(bytes));
}

Result<void> PSStackParser::open(std::uint64_t pos, Kind kind) {
  // The depth of the tokens built here is the depth of the open constructs; bounding it keeps
  // their recursive copy, comparison and destruction shallow.
  if (context_.size() >= limits::kMaxNestingDepth) return fail(PdfError::token(pos, kTooDeep));
  context_.push_back(Context{pos, kind, std::move(stack_)});
  stack_.clear();
  return {};
}

void PSStackParser::close(Kind kind) {
  if (context_.empty() || context_.back().kind != kind) return;  // unmatched: dropped
  Context ctx = std::move(context_.back());
  context_.pop_back();
  std::vector<PositionedToken> inner = std::move(stack_);
  stack_ = std::move(ctx.saved);

  if (kind != Kind::Dict) {
    PSTokenArray items;
    items.reserve(inner.size());
    for (auto& t : inner) items.push_back(std::move(t.token));
    stack_.push_back(PositionedToken{ctx.pos, PSToken(PSToken::Value(std::move(items)))});
    return;
  }
  // A name followed by any token is an entry; anything else is skipped, a trailing name dropped.
  PSTokenDict dict;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const PSLiteral* key = inner[i].token.literal_if();
    if (!key || i + 1 >= inner.size()) continue;
    dict.insert_or_assign(key->name(), std::move(inner[i + 1].token));
    ++i;
  }
  stack_.push_back(PositionedToken{ctx.pos, PSToken(PSToken::Value(std::move(dict)))});
}

TokenResult PSStackParser::next_object() {
  while (results_head_ >= results_.size()) {
    results_.clear();
    results_head_ = 0;
    TokenResult next = base_.next_token();
    if (!next || !*next) return next;  // error or end of data; open constructs stay open
    PositionedToken& tok = **next;
    if (const Keyword* k = tok.token.keyword_if()) {
      switch (k->id()) {
        case KeywordId::ArrayStart:
          if (auto r = open(tok.pos, Kind::Array); !r) return fail(r.error());
          break;
        case KeywordId::DictStart:
          if (auto r = open(tok.pos, Kind::Dict); !r) return fail(r.error());
          break;
        case KeywordId::BraceOpen:
          if (auto r = open(tok.pos, Kind::Proc); !r) return fail(r.error());
          break;
        case KeywordId::ArrayEnd: close(Kind::Array); break;
        case KeywordId::DictEnd: close(Kind::Dict); break;
        case KeywordId::BraceClose: close(Kind::Proc); break;
        default: break;  // operators and other words carry no value here
      }
    } else {
      stack_.push_back(std::move(tok));
    }
    if (context_.empty() && !stack_.empty()) {
      std::move(stack_.begin(), stack_.end(), std::back_inserter(results_));
      stack_.clear();
    }
  }
  return std::move(results_[results_head_++]);
}

// ---- PDFParser ----

ByteView PDFParser::remaining() const {
  const ByteView data = base_.data();
  return data.subspan(static_cast<std::size_t>(std::min<std::uint64_t>(base_.tell(), data.size())));
}

TokenResult PDFParser::read_token() {
  if (!lookahead_.empty()) {
    PositionedToken t = std::move(lookahead_.back());
    lookahead_.pop_back();
    return t;
  }
  return base_.next_token();
}

Result<PDFObject> PDFParser::token_to_object(PositionedToken token) {
  switch (token.token.type()) {
    case PSToken::Type::Int: {
      const std::int64_t n = *token.token.int_if();
      // `n g R` is a reference: look two tokens ahead. Whatever is not part of a reference goes
      // back in reverse order; errors met while looking are not ours to report.
      TokenResult t1 = read_token();
      if (!t1 || !*t1) return PDFObject::integer(n);
      if (const std::int64_t* g = (*t1)->token.int_if()) {
        TokenResult t2 = read_token();
        if (t2 && *t2 && (*t2)->token.is_keyword(KeywordId::R)) {
          // Object and generation numbers keep their low 32 bits, with no range check.
          return PDFObject::ref(static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(*g));
        }
        if (t2 && *t2) lookahead_.push_back(std::move(**t2));
      }
      lookahead_.push_back(std::move(**t1));
      return PDFObject::integer(n);
    }
    case PSToken::Type::Real: return PDFObject::real(*token.token.real_if());
    case PSToken::Type::Bool: return PDFObject::boolean(*token.token.bool_if());
    case PSToken::Type::String:
      return PDFObject::string(std::move(std::get<Bytes>(token.token.value())));
    case PSToken::Type::Literal: return PDFObject::name(token.token.literal_if()->name());
    case PSToken::Type::Keyword: {
      const Keyword& k = *token.token.keyword_if();
      switch (k.id()) {
        case KeywordId::Null: return PDFObject::null();
        case KeywordId::True: return PDFObject::boolean(true);
        case KeywordId::False: return PDFObject::boolean(false);
        case KeywordId::Unknown: return PDFObject::name(name_from_bytes(k.as_bytes()));
        default:
          return fail(PdfError::token(base_.tell(), "unexpected keyword: " + k.debug_text()));
      }
    }
    case PSToken::Type::Array:
    case PSToken::Type::Dict:
      return fail(PdfError::token(base_.tell(), "unexpected compound token"));
  }
  return fail(PdfError::token(base_.tell(), "unexpected compound token"));
}

Result<PDFObject> PDFParser::parse_object() {
  // Arrays and dictionaries are built on an explicit stack of open constructs, so the depth of
  // the input never becomes depth of the C++ call stack; the depth itself is bounded too.
  struct Frame {
    bool is_dict;
    PDFArray array;
    PDFDict dict;
    std::optional<std::string> key;  // a dictionary key waiting for its value
  };
  std::vector<Frame> frames;

  for (;;) {
    TokenResult next = read_token();
    if (!next) return fail(std::move(next.error()));
    if (!*next) return fail(PdfError::unexpected_eof());
    PositionedToken tok = std::move(**next);

    std::optional<PDFObject> value;
    if (!frames.empty()) {
      Frame& top = frames.back();
      if (top.is_dict && !top.key) {
        if (tok.token.is_keyword(KeywordId::DictEnd)) {
          value = PDFObject::dict(std::move(top.dict));
          frames.pop_back();
        } else if (const PSLiteral* name = tok.token.literal_if()) {
          top.key = name->name();
          continue;
        } else {
          return fail(PdfError::token(base_.tell(), "expected name as dict key"));
        }
      } else if (!top.is_dict && tok.token.is_keyword(KeywordId::ArrayEnd)) {
        value = PDFObject::array(std::move(top.array));
        frames.pop_back();
      }
    }
    if (!value) {
      const bool array_start = tok.token.is_keyword(KeywordId::ArrayStart);
      if (array_start || tok.token.is_keyword(KeywordId::DictStart)) {
        if (frames.size() >= limits::kMaxNestingDepth) {
          return fail(PdfError::token(tok.pos, kTooDeep));
        }
        frames.push_back(Frame{!array_start, {}, {}, std::nullopt});
        continue;
      }
      Result<PDFObject> converted = token_to_object(std::move(tok));
      if (!converted) return fail(std::move(converted.error()));
      value = std::move(*converted);
    }

    if (frames.empty()) return std::move(*value);
    Frame& top = frames.back();
    if (top.is_dict) {
      top.dict.insert_or_assign(std::move(*top.key), std::move(*value));
      top.key.reset();
    } else {
      top.array.push_back(std::move(*value));
    }
  }
}

}  // namespace veltrin
