// The second reading of a ToUnicode stream, for streams whose lines give nothing: the whole text
// as a run of tokens, with the begin and end keywords delimiting the sections. The entries are
// read by the same rules as the lines: bfchar pairs, bfrange entries with a single destination or
// an array, cidchar and cidrange entries with a decimal code point, and sections of ranges that
// are never closed contribute nothing.
#include <optional>
#include <string_view>

#include "core/font/cmap_tokens.hpp"
#include "core/font/tounicode_builder.hpp"

namespace veltrin {
namespace {

using cmap_tokens::Kind;
using cmap_tokens::Token;
using cmap_tokens::Tokens;

bool is_word(const Token& t, std::string_view word) {
  return t.kind == Kind::Word && t.text == word;
}

// bfchar and cidchar: entries are read as they come, and a section never closed runs to the end.
// `on_token` sees every other token of an open section, and null at each marker.
template <typename OnToken>
void each_open_section_token(std::string_view text, std::string_view begin, std::string_view end,
                             OnToken on_token) {
  bool open = false;
  Tokens tokens(text);
  while (auto t = tokens.next()) {
    if (is_word(*t, begin) || is_word(*t, end)) {
      open = is_word(*t, begin);
      on_token(nullptr);  // a marker ends any entry begun before it
    } else if (open) {
      on_token(&*t);
    }
  }
}

// bfrange and cidrange: the tokens of a section are read (again, from its start) once its end
// keyword is met.
template <typename OnSection>
void each_closed_section(std::string_view text, std::string_view begin, std::string_view end,
                         OnSection on_section) {
  constexpr std::size_t kClosed = std::string_view::npos;
  std::size_t section_start = kClosed;
  Tokens tokens(text);
  while (auto t = tokens.next()) {
    if (is_word(*t, begin)) {
      section_start = tokens.next_start();
    } else if (is_word(*t, end)) {
      if (section_start != kClosed) {
        Tokens section(text.substr(section_start, tokens.token_start() - section_start));
        on_section(section);
      }
      section_start = kClosed;
    }
  }
}

void bfrange_entries(Tokens& tokens, ToUnicodeBuilder& b) {
  auto t = tokens.next();
  while (t) {
    if (t->kind != Kind::Hex) {  // not the start of an entry: look again from the next token
      t = tokens.next();
      continue;
    }
    const Token lo = *t;
    auto hi = tokens.next();
    if (!hi || hi->kind != Kind::Hex) {
      t = hi;
      continue;
    }
    auto dst = tokens.next();
    if (!dst) break;
    const auto span = ToUnicodeBuilder::span(lo.text, hi->text);
    if (dst->kind == Kind::Open) {
      bool more = span.has_value();
      std::uint64_t index = 0;
      for (t = tokens.next(); t && t->kind != Kind::Close; t = tokens.next()) {
        if (t->kind == Kind::Hex && more) more = b.bfrange_item(*span, index++, t->text);
      }
      t = tokens.next();
    } else if (dst->kind == Kind::Hex) {
      if (span) b.bfrange(*span, dst->text);
      t = tokens.next();
    } else {
      t = dst;
    }
  }
}

void cidrange_entries(Tokens& tokens, ToUnicodeBuilder& b) {
  std::optional<Token> w0 = tokens.next(), w1 = tokens.next(), w2 = tokens.next();
  while (w2) {
    if (w0->kind == Kind::Hex && w1->kind == Kind::Hex && w2->kind == Kind::Word) {
      b.cidrange(w0->text, w1->text, w2->text);
      w0 = tokens.next();
      w1 = tokens.next();
      w2 = tokens.next();
    } else {
      w0 = w1;
      w1 = w2;
      w2 = tokens.next();
    }
  }
}

}  // namespace

void read_tounicode_tokens(std::string_view text, ToUnicodeBuilder& b) {
  std::optional<std::string_view> pending;
  each_open_section_token(text, "beginbfchar", "endbfchar", [&](const Token* t) {
    if (t == nullptr) {
      pending.reset();
      return;
    }
    if (t->kind != Kind::Hex) return;  // only hexadecimal tokens pair up, as on a line
    if (!pending) {
      pending = t->text;
    } else {
      b.bfchar(*pending, t->text);
      pending.reset();
    }
  });

  each_closed_section(text, "beginbfrange", "endbfrange",
                      [&](Tokens& section) { bfrange_entries(section, b); });

  pending.reset();
  each_open_section_token(text, "begincidchar", "endcidchar", [&](const Token* t) {
    if (t != nullptr && t->kind == Kind::Hex) {
      pending = t->text;
      return;
    }
    if (t != nullptr && t->kind == Kind::Word && pending) b.cidchar(*pending, t->text);
    pending.reset();
  });

  each_closed_section(text, "begincidrange", "endcidrange",
                      [&](Tokens& section) { cidrange_entries(section, b); });
}

}  // namespace veltrin
