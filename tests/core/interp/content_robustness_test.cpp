// The content parser against the literal reading rules, on generated and hostile input.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "content_oracle.hpp"
#include "content_support.hpp"
#include "core/parser/byte_class.hpp"

namespace veltrin {
namespace {

using testing::literal_parse_all;
using testing::parse_all;

// Sanitizers slow the code several times over; the bound stays generous for them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kSecondsAllowed = 20.0;
#else
// Without sanitizers, each hostile megabyte below and the ten megabytes of random bytes must each
// parse in under two seconds, timed one input at a time.
constexpr double kSecondsAllowed = 2.0;
#endif

// Pieces that exercise every rule: delimiters, escapes, numbers, the boundary words, inline
// images and their markers.
const std::vector<std::string>& pieces() {
  // A function-local static, built on the first call and shared by every generator; multi-byte
  // pieces such as "<<", "#41" or " EI " come in as units, so these shapes meet far more often
  // than single random bytes would make them.
  static const std::vector<std::string> all = {
      " ", "\n", "\r", "\r\n", "\t", std::string(1, '\0'), "\f", "(", ")", "\\", "<", ">", "<<",
      ">>", "[", "]", "{", "}", "/", "%", "#", "#4", "#41", "0", "1", "12", ".", "+", "-", "5.",
      "-.", "d", "Tf", "q", "Q", "true", "BI", "ID", "EI", "~>", "/F", "/A85", "abc", "\xE9",
      "\\101", "\\\n", "1.2.3", "%x\n", "48", "G>", " EI ", "\\(", "\\)"};
  return all;
}

// Joins between zero and max_pieces pieces, both ends included, each chosen uniformly; a count of
// zero gives empty content, which the parser must handle too.
std::string random_content(std::mt19937& rng, std::size_t max_pieces) {
  std::uniform_int_distribution<std::size_t> count(0, max_pieces);
  std::uniform_int_distribution<std::size_t> pick(0, pieces().size() - 1);
  std::string out;
  for (std::size_t n = count(rng); n > 0; --n) out += pieces()[pick(rng)];
  return out;
}

// Draws zero to five offsets in [0, size] and sorts them, as split expects ascending cuts;
// duplicates stay and make empty segments, and an offset equal to size makes an empty last
// segment.
std::vector<std::size_t> random_cuts(std::mt19937& rng, std::size_t size) {
  std::uniform_int_distribution<std::size_t> count(0, 5);
  std::uniform_int_distribution<std::size_t> at(0, size);
  std::vector<std::size_t> cuts;
  for (std::size_t n = count(rng); n > 0; --n) cuts.push_back(at(rng));
  std::sort(cuts.begin(), cuts.end());
  return cuts;
}

// One cut per byte that syntax::is_white accepts, placed before that byte when after is false and
// just past it when true; for "a b" that is {1} or {2}.
std::vector<std::size_t> whitespace_cuts(const std::string& content, bool after) {
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (syntax::is_white(static_cast<std::uint8_t>(content[i]))) cuts.push_back(after ? i + 1 : i);
  }
  return cuts;
}

TEST(ContentParserOracle, GeneratedContentReadsAsTheLiteralRulesReadIt) {
  // A fixed seed makes every round reproducible, so a failure can be replayed from the round
  // number it reports.
  std::mt19937 rng(20240613);
  for (int round = 0; round < 20000; ++round) {
    const std::string content = random_content(rng, 40);
    const auto cuts = random_cuts(rng, content.size());
    // ASSERT ends the test at the first mismatch, so one bad round does not bring thousands of
    // reports.
    ASSERT_EQ(parse_all(content, cuts), literal_parse_all(content, cuts))
        << "round " << round << " content: " << testing::show_bytes(as_bytes(content));
  }
}

// next_operation must group operands exactly as an interpreter reading next_with_pos one token at
// a time would; split runs twice because each parser takes its segments by value.
TEST(ContentParserOracle, OperationsAtATimeAreTheTokensGroupedByOperator) {
  std::mt19937 rng(77);
  for (int round = 0; round < 5000; ++round) {
    const std::string content = random_content(rng, 40);
    const auto cuts = random_cuts(rng, content.size());
    ASSERT_EQ(testing::operations_all(testing::split(content, cuts)),
              testing::operations_from_tokens(testing::split(content, cuts)))
        << "round " << round << " content: " << testing::show_bytes(as_bytes(content));
  }
}

// Few kinds of byte, so that broken strings, comments and whitespace runs meet often: the
// recovery from errors is what the parser keeps memos for.
TEST(ContentParserOracle, BrokenStringsAndCommentsReadAsTheLiteralRulesReadThem) {
  std::mt19937 rng(5);
  // "(" appears three times and the space twice, so opening parentheses and spaces are the most
  // frequent bytes and most strings stay unbalanced.
  const std::string alphabet = "((()\\%  \n\r<a0";
  std::uniform_int_distribution<std::size_t> length(0, 120);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int round = 0; round < 20000; ++round) {
    // The spaces only size the string; every byte is overwritten next.
    std::string content(length(rng), ' ');
    for (auto& c : content) c = alphabet[pick(rng)];
    const auto cuts = random_cuts(rng, content.size());
    ASSERT_EQ(parse_all(content, cuts), literal_parse_all(content, cuts))
        << "round " << round << " content: " << testing::show_bytes(as_bytes(content));
  }
}

// A cut at any whitespace byte, before or after it, must leave every token and position as in the
// whole content; the hand-written content covers operators, a comment holding a parenthesis,
// inline images with whitespace in their data and an unterminated string, and 300 random contents
// follow.
TEST(ContentParserOracle, SplittingAtWhitespaceChangesNothing) {
  std::vector<std::string> contents = {
      "q 1 0 0 1 72 720 cm BT /F1 12 Tf (Hello, world) Tj [(A) -120 (B)] TJ ET Q\n"
      "% a comment ( with a parenthesis\r\n"
      "/P << /MCID 3 /Lang (en US) >> BDC <48 65 6C 6C 6F> Tj EMC\n"
      "BI /W 2 /H 1 /BPC 8 /CS /G ID\n\x01 \n\t\nEI Q d0 d1 1.5 -.25 [1 [2 3] 4] { 5 }\n"
      "BI /F /A85 ID\n a b ~>\nEI (unterminated"};
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) contents.push_back(random_content(rng, 60));
  for (const auto& content : contents) {
    const auto whole = parse_all(content);
    EXPECT_EQ(parse_all(content, whitespace_cuts(content, false)), whole)
        << testing::show_bytes(as_bytes(content));
    EXPECT_EQ(parse_all(content, whitespace_cuts(content, true)), whole)
        << testing::show_bytes(as_bytes(content));
  }
}

// A named generator of roughly n bytes of hostile input; the captureless lambdas below convert to
// this plain function pointer.
struct Hostile {
  const char* what;
  std::string (*make)(std::size_t n);
};

std::string repeat(const std::string& piece, std::size_t n) {
  std::string out;
  // Reserving the final size once avoids regrowth; n of zero returns an empty string.
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Each shape piles up one construct the parser has to recover from or keep open: unclosed strings,
// escapes, comments, hex strings, invalid numbers, stray closers, deep or mixed nesting, and an
// inline image with no EI marker.
const Hostile kHostile[] = {
    {"open parentheses", [](std::size_t n) { return std::string(n, '('); }},
    {"whitespace then (", [](std::size_t n) { return std::string(n, ' ') + "("; }},
    {"nested [", [](std::size_t n) { return std::string(n, '['); }},
    {"nested [ closed", [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); }},
    {"comment lines then (", [](std::size_t n) { return repeat("%a\n", n / 3) + "("; }},
    {"words and (", [](std::size_t n) { return repeat("(a", n / 2); }},
    {"escaped (", [](std::size_t n) { return repeat("(\\(", n / 3); }},
    {"closing strings", [](std::size_t n) { return repeat("((a)", n / 4); }},
    {"spaces in a comment", [](std::size_t n) { return "%" + std::string(n, ' ') + "(\n("; }},
    {"whitespace then <", [](std::size_t n) { return std::string(n, ' ') + "<"; }},
    {"open hex string", [](std::size_t n) { return "<" + std::string(n, '0'); }},
    {"hex digits and spaces", [](std::size_t n) { return "<" + repeat("a ", n / 2); }},
    {"invalid numbers", [](std::size_t n) { return repeat("-.", n / 2); }},
    {"stray )", [](std::size_t n) { return repeat(" )", n / 2); }},
    {"inline image of E", [](std::size_t n) { return "BI ID " + std::string(n, 'E'); }},
    {"mixed openers", [](std::size_t n) { return repeat("{<<[", n / 4); }},
    {"backslashes", [](std::size_t n) { return "(" + std::string(n, '\\'); }},
};

// Small sizes, where the literal reference still finishes, check the tokens; the megabyte sizes in
// the next test check only the time.
TEST(ContentParserOracle, HostileShapesMatchTheLiteralRulesWhereTheyFinish) {
  for (const auto& h : kHostile) {
    for (std::size_t n : {1u, 2u, 3u, 7u, 40u, 600u, 1500u}) {
      const std::string content = h.make(n);
      EXPECT_EQ(parse_all(content), literal_parse_all(content, {})) << h.what << " " << n;
    }
  }
}

// The time covers building the parser on one copied segment and draining it; the token count is
// written only when tokens is not null.
double seconds_to_parse(const std::string& content, std::size_t* tokens) {
  const auto start = std::chrono::steady_clock::now();
  PDFContentParser parser({SharedBytes::copy_of(as_bytes(content))});
  std::size_t count = 0;
  while (parser.next_with_pos()) ++count;
  if (tokens) *tokens = count;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(ContentParserOracle, HostileMegabytesFinishQuickly) {
  // 1 << 20 is 1048576 bytes; the token count of each shape is gathered but only the time is
  // checked.
  constexpr std::size_t kMegabyte = 1 << 20;
  for (const auto& h : kHostile) {
    std::size_t tokens = 0;
    const double seconds = seconds_to_parse(h.make(kMegabyte), &tokens);
    EXPECT_LT(seconds, kSecondsAllowed) << h.what;
  }
  // Starting at 1 means a 0 proves seconds_to_parse wrote the count; a megabyte of "(", whitespace
  // ending in "(", and 100000 unclosed "[" must each yield no token at all.
  std::size_t tokens = 1;
  seconds_to_parse(std::string(kMegabyte, '('), &tokens);
  EXPECT_EQ(tokens, 0u);
  seconds_to_parse(std::string(kMegabyte, ' ') + "(", &tokens);
  EXPECT_EQ(tokens, 0u);
  seconds_to_parse(std::string(100000, '['), &tokens);
  EXPECT_EQ(tokens, 0u);
}

TEST(ContentParserOracle, RandomBytesFinishQuickly) {
  std::mt19937 rng(99);
  // Ten megabytes (10 << 20), each byte the low eight bits of one mt19937 output.
  std::string content(10 << 20, '\0');
  for (auto& c : content) c = static_cast<char>(rng() & 0xFF);
  EXPECT_LT(seconds_to_parse(content, nullptr), kSecondsAllowed);
  // The same bytes in segments split at whitespace read alike.
  const std::string part = content.substr(0, 1 << 20);
  EXPECT_EQ(parse_all(part, whitespace_cuts(part, false)), parse_all(part));
}

}  // namespace
}  // namespace veltrin
