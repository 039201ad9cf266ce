/*
 * Drives PDFParser and PSStackParser over tables of inputs and compares each whole run, rendered
 * through describe(), with one expected string. The PDFParser cases cover references built from
 * two integers and R, the 32-bit wrap of their numbers, push-back order, error positions,
 * lookahead that drops tokenizer errors, tell and remaining, and the nesting bound from limits.
 * The PSStackParser cases cover top-level object offsets, dropped stray tokens, recovery after a
 * tokenizer error, and the same depth bound.
 */
#include "core/parser/parser.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/limits.hpp"
#include "describe.hpp"

namespace veltrin {
namespace {

using testing::describe;

// Objects until the first error, described and joined by " | "; the error ends as "ERR:...".
std::string parse_all(const std::string& input) {
  auto p = PDFParser::from_bytes(as_bytes(input));
  std::string out;
  // The guard stops a parser that never reports an error after 100 objects and marks it "(no
  // end)". PDFParser has no separate end result, so each run that reads cleanly to the end
  // finishes with the end-of-input error.
  for (int guard = 0; guard < 100; ++guard) {
    auto o = p.parse_object();
    if (!out.empty()) out += " | ";
    if (!o) return out + "ERR:" + o.error().message();
    out += describe(*o);
  }
  return out + " | (no end)";
}

// The same for the stack parser, ending with "EOF" or "ERR:...".
std::string stack_all(const std::string& input) {
  auto p = PSStackParser::from_bytes(as_bytes(input));
  std::string out;
  for (int guard = 0; guard < 100; ++guard) {
    auto t = p.next_object();
    if (!out.empty()) out += " | ";
    if (!t) return out + "ERR:" + t.error().message();
    // A success holding no token is the clean end of data. Every object is prefixed with the byte
    // offset where it starts.
    if (!*t) return out + "EOF";
    out += std::to_string((*t)->pos) + ":" + describe((*t)->token);
  }
  return out + " | (no end)";
}

struct Case {
  std::string input;
  std::string result;
};

constexpr const char* kEof = "ERR:unexpected end of input";

TEST(PDFParser, ValuesAndReferences) {
  // Reference numbers wrap to 32 bits: -1 becomes 4294967295, 4294967297 (2^32+1) becomes 1, and a
  // generation of -2 becomes 4294967294. A real in generation position stops a reference, so 1 and
  // 2.0 stand alone and R then fails at 7, the offset after it.
  const Case cases[] = {
      {"1 0 R", std::string("ref(1,0) | ") + kEof},
      {"[1 2]", std::string("[1 2] | ") + kEof},
      {"[1 2 R 3]", std::string("[ref(1,2) 3] | ") + kEof},
      {"[1 2 3 R]", std::string("[1 ref(2,3)] | ") + kEof},
      {"-1 0 R", std::string("ref(4294967295,0) | ") + kEof},
      {"4294967297 -2 R", std::string("ref(1,4294967294) | ") + kEof},
      {"1 2", std::string("1 | 2 | ") + kEof},
      {"1 2.0 R", "1 | r2 | ERR:invalid token at position 7: unexpected keyword: R"},
      {"1 R", "1 | ERR:invalid token at position 3: unexpected keyword: R"},
      // LIFO push-back: 0 and then obj come back in reading order, and the error names the
      // tokenizer's position, past obj, not where obj starts.
      {"1 0 obj", "1 | 0 | ERR:invalid token at position 7: unexpected keyword: Obj"},
      {"foo", std::string("/foo | ") + kEof},
      {"fo\xe9", std::string("/fo\xc3\xa9 | ") + kEof},
      {"true false null", std::string("true | false | null | ") + kEof},
      {"/N (s) <4142> 1.5", std::string("/N | (s) | (AB) | r1.5 | ") + kEof},
      {"[ (a) <41> /N true null -.5 [] <<>> ]",
       std::string("[(a) (A) /N true null r-0.5 [] <<>>] | ") + kEof},
      {"[1 [2 [3 4 0 R]] << /K [5] /R 6 7 R >>]",
       std::string("[1 [2 [3 ref(4,0)]] <</K [5] /R ref(6,7)>>] | ") + kEof},
      {"<< /A 1 /A 2 >>", std::string("<</A 2>> | ") + kEof},
      {"<< /A null /B 1 0 R >>", std::string("<</A null /B ref(1,0)>> | ") + kEof},
      {"<</Type/Page/Kids[3 0 R]>>", std::string("<</Kids [ref(3,0)] /Type /Page>> | ") + kEof},
      {"", kEof},
      {"   % only a comment", kEof},
  };
  // Empty input and a lone comment fail with end of input at once. A duplicate dict key keeps its
  // last value. A bare word like foo comes back as a name, with its high byte turned into UTF-8.
  for (const auto& c : cases) EXPECT_EQ(parse_all(c.input), c.result) << c.input;
}

TEST(PDFParser, Errors) {
  // Unexpected keywords and non-name keys are reported at the offset after the token: the >> in
  // "<< /A >>" ends at 8, and the key 1 in "<< 1 2 >>" ends at 4. Bad numbers are reported at
  // their start, so "+.x" is at 3 and the huge int is at 2. Anything left unclosed gives end of
  // input.
  const Case cases[] = {
      {"<< /A >>", "ERR:invalid token at position 8: unexpected keyword: DictEnd"},
      {"<< 1 2 >>", "ERR:invalid token at position 4: expected name as dict key"},
      {"<< (k) 2 >>", "ERR:invalid token at position 6: expected name as dict key"},
      {"<< /A 1", kEof},
      {"[1 2", kEof},
      {"[1 (ab", kEof},
      {"[1 +.x]", "ERR:invalid token at position 3: invalid number"},
      {"[1 ]]", "[1] | ERR:invalid token at position 5: unexpected keyword: ArrayEnd"},
      {"[ >> ]", "ERR:invalid token at position 4: unexpected keyword: DictEnd"},
      {"<< /A ] >>", "ERR:invalid token at position 7: unexpected keyword: ArrayEnd"},
      {"[ 9223372036854775808 ]",
       "ERR:invalid token at position 2: invalid int: 9223372036854775808"},
  };
  // In "[1 ]]" the first ] closes the array, which is returned, and the second ] then fails as an
  // object of its own.
  for (const auto& c : cases) EXPECT_EQ(parse_all(c.input), c.result) << c.input;
}

TEST(PDFParser, KeywordsThatCannotStartAValue) {
  const Case cases[] = {
      {"endobj", "EndObj"},   {"obj", "Obj"},         {"R", "R"},
      {"stream", "Stream"},   {"endstream", "EndStream"}, {"xref", "Xref"},
      {"trailer", "Trailer"}, {"startxref", "StartXref"}, {"]", "ArrayEnd"},
      {">>", "DictEnd"},      {"{", "BraceOpen"},     {"}", "BraceClose"},
      {"BT", "BT"},           {"Tj", "Tj"},           {"def", "Def"},
      {"q", "Qq"},            {"'", "Quote"},
  };
  for (const auto& c : cases) {
    // A leading space shifts each keyword by one, so size()+1 is the offset just past the keyword,
    // where the error is reported.
    auto p = PDFParser::from_bytes(as_bytes(" " + c.input));
    auto o = p.parse_object();
    ASSERT_FALSE(o) << c.input;
    EXPECT_EQ(o.error().kind(), PdfError::Kind::TokenError);
    EXPECT_EQ(o.error().message(), "invalid token at position " +
                                       std::to_string(c.input.size() + 1) +
                                       ": unexpected keyword: " + c.result);
  }
}

// Errors met while looking ahead for `R` are dropped; the integer stands.
TEST(PDFParser, LookaheadSwallowsErrors) {
  // Since the lookahead error is dropped, the unterminated string after 1 2 still lets both
  // integers out before the end-of-input error. In "5 +.x" the bad number surfaces on the next
  // call, at its start, 2.
  EXPECT_EQ(parse_all("1 2 (abc"), std::string("1 | 2 | ") + kEof);
  EXPECT_EQ(parse_all("5 +.x"), "5 | ERR:invalid token at position 2: invalid number");
  EXPECT_EQ(parse_all("5 6 <4"), std::string("5 | 6 | ") + kEof);
}

TEST(PDFParser, PushBackIsLastInFirstOut) {
  auto p = PDFParser::from_bytes(as_bytes("R"));
  // Pushed tokens are read before the data, the last one pushed first, so 3 then 7 then R from the
  // input make ref(3,7).
  p.push_back(PSToken::integer(7));
  p.push_back(PSToken::integer(3));
  // 3 is read first, then 7, then R from the data: a reference 3 7 R.
  auto o = p.parse_object();
  ASSERT_TRUE(o);
  EXPECT_EQ(describe(*o), "ref(3,7)");

  auto q = PDFParser::from_bytes(as_bytes(""));
  q.push_back(PSToken::literal("B"));
  q.push_back(PSToken::literal("A"));
  EXPECT_EQ(describe(*q.parse_object()), "/A");
  EXPECT_EQ(describe(*q.parse_object()), "/B");
  // Once both pushed names are used, the empty input gives the end-of-input error.
  EXPECT_FALSE(q.parse_object());

  auto r = PDFParser::from_bytes(as_bytes("  x"));
  // An already built array pushed back is refused as a value, and the error names position 0 even
  // though the x in the data starts at 2.
  r.push_back(PSToken(PSToken::Value(PSTokenArray{PSToken::integer(1)})));
  auto e = r.parse_object();
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().message(), "invalid token at position 0: unexpected compound token");
}

TEST(PDFParser, RemainingAndTell) {
  const std::string input = "<< /Length 5 >>\nstream\nhello";
  // borrowed reads the caller's bytes in place, as InputForms in the tokenizer tests shows, so
  // input must outlive p.
  auto p = PDFParser::borrowed(as_bytes(input));
  auto o = p.parse_object();
  ASSERT_TRUE(o);
  EXPECT_EQ(describe(*o), "<</Length 5>>");
  // tell is 15, just past >>. No lookahead follows a dict, so remaining starts at the newline
  // before stream.
  EXPECT_EQ(p.tell(), 15u);
  auto rest = p.remaining();
  EXPECT_EQ(std::string(rest.begin(), rest.end()), "\nstream\nhello");

  // A lookahead token has been read past: it is not part of the remaining bytes.
  auto q = PDFParser::from_bytes(as_bytes("7 endobj tail"));
  // After 7 the parser reads endobj while checking for a reference; remaining skips past it and
  // starts at " tail".
  ASSERT_EQ(describe(*q.parse_object()), "7");
  auto tail = q.remaining();
  EXPECT_EQ(std::string(tail.begin(), tail.end()), " tail");

  auto s = PDFParser(SharedBytes::copy_of(as_bytes("12 0 obj")));
  // set_pos(3) starts at the "0" of "12 0 obj". The lookahead finds obj instead of an integer, so
  // 0 comes back alone.
  s.set_pos(3);
  EXPECT_EQ(describe(*s.parse_object()), "0");
  // A position past the end gives an empty remaining rather than an error.
  s.set_pos(100);
  EXPECT_TRUE(s.remaining().empty());
}

// Hostile nesting: bounded, reported at the bracket that goes too deep, never a crash.
TEST(PDFParser, NestingDepthIsBounded) {
  const std::size_t limit = limits::kMaxNestingDepth;
  // Exactly kMaxNestingDepth nested brackets parse. The loop follows first elements down to count
  // the levels.
  const std::string ok = std::string(limit, '[') + std::string(limit, ']');
  auto p = PDFParser::from_bytes(as_bytes(ok));
  auto o = p.parse_object();
  ASSERT_TRUE(o);
  const PDFObject* inner = &*o;
  std::size_t depth = 0;
  while (const auto* a = inner->array_if()) {
    ++depth;
    if (a->empty()) break;
    inner = &a->front();
  }
  EXPECT_EQ(depth, limit);
  // Copying and comparing the deepest allowed value makes sure both handle full depth.
  PDFObject copy = *o;
  EXPECT_EQ(copy, *o);

  struct Deep {
    std::string input;
    std::uint64_t pos;
  };
  // Only the opener that would go one level past the bound is reported, whatever follows it. Each
  // "[" is one byte, so it sits at offset limit, even with 100000 brackets. Each "<</A" is four
  // bytes, giving 4*limit. "<</A[" opens two levels in five bytes, so the refused opener is the
  // dict starting group limit/2, at (limit/2)*5.
  const Deep cases[] = {
      {std::string(limit + 1, '['), limit},
      {std::string(100000, '['), limit},
      {[] {
         std::string s;
         for (int i = 0; i < 100000; ++i) s += "<</A";
         return s;
       }(),
       4 * limit},
      {[] {
         std::string s;
         for (int i = 0; i < 50000; ++i) s += "<</A[";
         return s;
       }(),
       (limit / 2) * 5},
  };
  for (const auto& c : cases) {
    auto q = PDFParser::from_bytes(as_bytes(c.input));
    auto e = q.parse_object();
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().message(),
              "invalid token at position " + std::to_string(c.pos) + ": nesting too deep");
  }

  std::string dicts;
  // Dicts nested exactly to the bound, with a value at the bottom, still parse.
  for (std::size_t i = 0; i < limit; ++i) dicts += "<</A ";
  dicts += "1";
  for (std::size_t i = 0; i < limit; ++i) dicts += ">>";
  auto d = PDFParser::from_bytes(as_bytes(dicts));
  EXPECT_TRUE(d.parse_object());
}

TEST(PSStackParser, BuildsTopLevelObjects) {
  // A procedure in braces comes back as an array with its keyword dropped, so "{ 4 add }" at 22 is
  // [4]. Stray closers, null inside an array, an unpaired last dict entry and keywords such as BT
  // and x are dropped. An array still open at the end is discarded silently and gives EOF. An
  // unterminated string gives the end-of-input error after the objects before it.
  const Case cases[] = {
      {"1 [2 3] << /K /V 5 >> { 4 add }", "0:1 | 2:[2 3] | 8:<</K /V>> | 22:[4] | EOF"},
      {"<< 1 /A 2 /B >>", "0:<</A 2>> | EOF"},
      {"<< /A 1 /A 2 >>", "0:<</A 2>> | EOF"},
      {"<< /A /B /C >>", "0:<</A /B>> | EOF"},
      {"] 7", "2:7 | EOF"},
      {"[1 2", "EOF"},
      {"[1 null 2]", "0:[1 2] | EOF"},
      {"[1 >> 2 } 3]", "0:[1 2 3] | EOF"},
      {"<< /K [1 2] /P { 3 dup } /S (x) >>", "0:<</K [1 2] /P [3] /S (x)>> | EOF"},
      {"[[1] [<< /A [2] >>]]", "0:[[1] [<</A [2]>>]] | EOF"},
      {"/a 1.5 true (s) <41> BT", "0:/a | 3:r1.5 | 7:true | 12:(s) | 16:(A) | EOF"},
      {"{ ] } x", "0:[] | EOF"},
      {"(a) [ (b", "0:(a) | ERR:unexpected end of input"},
      {"1 +.x 2", "0:1 | ERR:invalid token at position 2: invalid number"},
      {"", "EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(stack_all(c.input), c.result) << c.input;
}

TEST(PSStackParser, ErrorKeepsOpenConstructs) {
  // The tokenizer error comes back; the open array stays open and is finished afterwards.
  auto p = PSStackParser::from_bytes(as_bytes("[1 9223372036854775808 2]"));
  auto e = p.next_object();
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().message(), "invalid token at position 3: invalid int: 9223372036854775808");
  // The open array is resumed on the next call and closes as [1 2] at its original offset 0; tell
  // 25 is the input length.
  auto t = p.next_object();
  ASSERT_TRUE(t && *t);
  EXPECT_EQ((*t)->pos, 0u);
  EXPECT_EQ(describe((*t)->token), "[1 2]");
  EXPECT_EQ(p.tell(), 25u);
}

TEST(PSStackParser, NestingDepthIsBounded) {
  const std::size_t limit = limits::kMaxNestingDepth;
  const std::size_t n = 100000;
  // Each opener is repeated 100000 times and then closed the same number of times.
  for (const std::string opener : {"[", "<<", "{"}) {
    const std::string closer = opener == "[" ? "]" : opener == "<<" ? ">>" : "}";
    std::string input;
    for (std::size_t i = 0; i < n; ++i) input += opener;
    for (std::size_t i = 0; i < n; ++i) input += closer;
    auto p = PSStackParser::from_bytes(as_bytes(input));
    // Every opener past the bound is refused at its own offset; the closers then finish the
    // constructs that were opened and the rest are dropped.
    std::size_t errors = 0;
    std::optional<PositionedToken> result;
    for (std::size_t guard = 0; guard < 2 * n; ++guard) {
      auto t = p.next_object();
      if (!t) {
        if (errors == 0) {
          // The first refusal is the opener at index limit, so its offset is limit times the
          // opener's length: twice that for "<<".
          EXPECT_EQ(t.error().message(), "invalid token at position " +
                                             std::to_string(limit * opener.size()) +
                                             ": nesting too deep");
        }
        ++errors;
        continue;
      }
      if (!*t) break;
      ASSERT_FALSE(result) << "one object expected";
      result = std::move(**t);
    }
    // Each call refuses one opener, n - limit in all. The closers then close the limit accepted
    // levels into a single object at 0, and the unmatched closers are dropped.
    EXPECT_EQ(errors, n - limit) << opener;
    ASSERT_TRUE(result) << opener;
    EXPECT_EQ(result->pos, 0u);
    PSToken copy = result->token;
    EXPECT_EQ(copy, result->token);
  }
}

}  // namespace
}  // namespace veltrin
