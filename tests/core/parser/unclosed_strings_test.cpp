#include "core/parser/unclosed_strings.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/parser/tokenizer.hpp"

namespace veltrin {
namespace {

// The outcome of reading one literal string at `pos`: its bytes and end, or the error.
std::string read_at(const std::string& text, std::size_t pos, const UnclosedStrings* strings) {
  PSBaseParser p = PSBaseParser::borrowed(as_bytes(text));
  if (strings != nullptr) p.track_unclosed(strings, 0);
  p.set_pos(pos);
  auto token = p.next_token();
  if (!token) return "ERR:" + token.error().message() + " at " + std::to_string(p.tell());
  const Bytes& bytes = *(*token)->token.string_if();
  return std::string(bytes.begin(), bytes.end()) + " to " + std::to_string(p.tell());
}

// A long tail so that a failed scan is long enough to build the table.
std::string padded(const std::string& head) {
  return head + std::string(UnclosedStrings::kBuildAfter, 'x');
}

TEST(UnclosedStrings, AgreesWithScanningOnRandomText) {
  std::mt19937 rng(7);
  const char alphabet[] = {'(', ')', '\\', 'a', '\n', '\r', '1'};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const std::size_t len = 1 + rng() % 200;
    for (std::size_t i = 0; i < len; ++i) text.push_back(alphabet[rng() % sizeof alphabet]);
    text = padded(text);
    UnclosedStrings strings(as_bytes(text));
    strings.note_unclosed(0);  // builds the table: the string at 0 may or may not close
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
      if (text[pos] != '(') continue;
      ASSERT_EQ(read_at(text, pos, &strings), read_at(text, pos, nullptr))
          << "text " << text.substr(0, len) << " at " << pos;
    }
  }
}

TEST(UnclosedStrings, TableTells) {
  struct Case {
    std::string head;
    std::size_t pos;
    bool unclosed;
  };
  const Case cases[] = {
      {"((a)", 0, true},       // the outer string never closes
      {"((a)", 1, false},      // a later "(" still closes
      {"(\\)", 0, true},       // an escaped ")" closes nothing
      {"(\\\\)", 0, false},    // an escaped backslash leaves the ")" visible
      {"a\\(b)", 2, false},    // the tokenizer can start at a "(" that a string would hide
      {"(a)(", 3, true},
  };
  for (const Case& c : cases) {
    const std::string text = padded(c.head);
    UnclosedStrings strings(as_bytes(text));
    EXPECT_FALSE(strings.known_unclosed(c.pos)) << "nothing is known before a long failure";
    strings.note_unclosed(0);
    EXPECT_EQ(strings.known_unclosed(c.pos), c.unclosed) << c.head << " at " << c.pos;
  }
}

TEST(UnclosedStrings, ShortFailuresBuildNothing) {
  const std::string text = "((((";
  UnclosedStrings strings(as_bytes(text));
  strings.note_unclosed(0);
  EXPECT_FALSE(strings.known_unclosed(0));
}

}  // namespace
}  // namespace veltrin
