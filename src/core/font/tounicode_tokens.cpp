// The second reading of a ToUnicode stream, for streams whose lines give nothing: the whole text
// as a run of tokens, with the begin and end keywords delimiting the sections. The entries are
// read by the same rules as the lines: bfchar pairs, bfrange entries with a single destination or
// an array, cidchar and cidrange entries with a decimal code point, and sections of ranges that
// are never closed contribute nothing.
#include <optional>
#include <string_view>
#include <vector>

#include "core/font/font_text.hpp"
#include "core/font/tounicode_builder.hpp"

namespace veltrin {
namespace {

enum class Kind { Hex, Word, Open, Close };

struct Token {
  Kind kind;
  std::string_view text;
};

bool is_delimiter(char c) { return c == '<' || c == '>' || c == '[' || c == ']'; }

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::size_t n = white_space_at(text, i)) {
      i += n;
      continue;
    }
    const char c = text[i];
    if ((c == '<' || c == '>') && i + 1 < text.size() && text[i + 1] == c) {
      tokens.push_back({Kind::Word, text.substr(i, 2)});  // dictionary brackets
      i += 2;
    } else if (c == '<') {
      const std::size_t gt = text.find('>', i + 1);
      if (gt == std::string_view::npos) break;  // an unterminated "<" gives nothing
      tokens.push_back({Kind::Hex, text.substr(i, gt - i + 1)});
      i = gt + 1;
    } else if (c == '[' || c == ']') {
      tokens.push_back({c == '[' ? Kind::Open : Kind::Close, text.substr(i, 1)});
      ++i;
    } else if (c == '>') {
      tokens.push_back({Kind::Word, text.substr(i, 1)});
      ++i;
    } else {
      std::size_t j = i + 1;
      while (j < text.size() && !is_delimiter(text[j]) && white_space_at(text, j) == 0) ++j;
      tokens.push_back({Kind::Word, text.substr(i, j - i)});
      i = j;
    }
  }
  return tokens;
}

bool is_word(const Token& t, std::string_view word) {
  return t.kind == Kind::Word && t.text == word;
}

// bfchar and cidchar: entries are read as they come, and a section never closed runs to the end.
// `on_token` sees every other token of an open section.
template <typename OnToken>
void each_open_section_token(const std::vector<Token>& tokens, std::string_view begin,
                             std::string_view end, OnToken on_token) {
  bool open = false;
  for (const Token& t : tokens) {
    if (is_word(t, begin) || is_word(t, end)) {
      open = is_word(t, begin);
      on_token(nullptr);  // a marker ends any entry begun before it
    } else if (open) {
      on_token(&t);
    }
  }
}

// bfrange and cidrange: the tokens of a section are used once its end keyword is met.
template <typename OnSection>
void each_closed_section(const std::vector<Token>& tokens, std::string_view begin,
                         std::string_view end, OnSection on_section) {
  bool open = false;
  std::vector<Token> collected;
  for (const Token& t : tokens) {
    if (is_word(t, begin)) {
      open = true;
      collected.clear();
    } else if (is_word(t, end)) {
      if (open) on_section(collected);
      collected.clear();
      open = false;
    } else if (open) {
      collected.push_back(t);
    }
  }
}

void bfrange_entries(const std::vector<Token>& t, ToUnicodeBuilder& b) {
  std::size_t i = 0;
  while (i + 2 < t.size()) {
    if (t[i].kind != Kind::Hex || t[i + 1].kind != Kind::Hex) {
      ++i;  // not the start of an entry: look again from the next token
      continue;
    }
    const std::string_view lo = t[i].text, hi = t[i + 1].text;
    i += 2;
    std::vector<std::string_view> dsts;
    bool array_form = false;
    if (t[i].kind == Kind::Open) {
      array_form = true;
      for (++i; i < t.size() && t[i].kind != Kind::Close; ++i) {
        if (t[i].kind == Kind::Hex) dsts.push_back(t[i].text);
      }
      ++i;
    } else if (t[i].kind == Kind::Hex) {
      dsts.push_back(t[i++].text);
    } else {
      continue;
    }
    b.bfrange(lo, hi, dsts, array_form);
  }
}

void cidrange_entries(const std::vector<Token>& t, ToUnicodeBuilder& b) {
  std::size_t i = 0;
  while (i + 2 < t.size()) {
    if (t[i].kind == Kind::Hex && t[i + 1].kind == Kind::Hex && t[i + 2].kind == Kind::Word) {
      b.cidrange(t[i].text, t[i + 1].text, t[i + 2].text);
      i += 3;
    } else {
      ++i;
    }
  }
}

}  // namespace

void read_tounicode_tokens(std::string_view text, ToUnicodeBuilder& b) {
  const std::vector<Token> tokens = tokenize(text);

  std::optional<std::string_view> pending;
  each_open_section_token(tokens, "beginbfchar", "endbfchar", [&](const Token* t) {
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

  each_closed_section(tokens, "beginbfrange", "endbfrange",
                      [&](const std::vector<Token>& section) { bfrange_entries(section, b); });

  pending.reset();
  each_open_section_token(tokens, "begincidchar", "endcidchar", [&](const Token* t) {
    if (t != nullptr && t->kind == Kind::Hex) {
      pending = t->text;
      return;
    }
    if (t != nullptr && t->kind == Kind::Word && pending) b.cidchar(*pending, t->text);
    pending.reset();
  });

  each_closed_section(tokens, "begincidrange", "endcidrange",
                      [&](const std::vector<Token>& section) { cidrange_entries(section, b); });
}

}  // namespace veltrin
