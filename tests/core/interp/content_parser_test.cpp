#include "core/interp/content_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_oracle.hpp"
#include "content_support.hpp"
#include "core/limits.hpp"

namespace veltrin {
namespace {

using namespace std::string_literals;
using testing::parse_all;

std::string joined(const std::vector<std::string>& tokens) {
  std::string out;
  for (const auto& t : tokens) out += (out.empty() ? "" : " | ") + t;
  return out;
}

struct ParseCase {
  std::string content;
  std::vector<std::size_t> cuts;
  std::string tokens;
};

void check(const std::vector<ParseCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(joined(parse_all(c.content, c.cuts)), c.tokens)
        << "content: " << testing::show_bytes(as_bytes(c.content));
  }
}

TEST(PDFContentParser, OperatorsFollowTheirOperands) {
  check({
      {"0 0 m 10 10 l S", {13},
       "0:0 | 2:0 | 4:Mm | 6:10 | 9:10 | 12:L | 14:S"},
      {"0 0 m 10 10 l S", {13, 13, 13}, "0:0 | 2:0 | 4:Mm | 6:10 | 9:10 | 12:L | 14:S"},
      {"12", {1}, "0:12"},
      {"Tf", {1}, "0:Tf"},
      {"Tf1 0 0 1", {2}, "0:Tf | 2:1 | 4:0 | 6:0 | 8:1"},
      {"d0 d1", {1, 4}, "0:D0 | 3:D1"},
      {"Tfq", {2}, "0:Unknown([84, 102, 113])"},
      // Operands without an operator are handed out at the end.
      {"/F1 12 Tf (Hi) Tj 1 2", {},
       "0:/F1 | 4:12 | 7:Tf | 10:(Hi) | 15:Tj | 18:1 | 20:2"},
      {"", {}, ""},
      {"  % only a comment", {}, ""},
  });
}

TEST(PDFContentParser, ArraysDictionariesAndProcedures) {
  check({
      {"[1 2 [3]] TJ", {}, "0:[1 2 [3]] | 10:TJ"},
      {"<< /A 1 /B >> BDC", {}, "0:<</A 1>> | 14:BDC"},
      {"<< /A 1 /A 2 3 /B /C >> x", {}, "0:<</A 2 /B /C>> | 24:Unknown([120])"},
      {"[ 1 2 >> 3 ] Q", {}, "9:3 | 13:Q"},
      {"] >> } 1 Q", {}, "7:1 | 9:Q"},
      {"{ 1 2 } x", {}, "0:[1 2] | 8:Unknown([120])"},
      {"[ /A q (s) <41> ] TJ", {}, "0:[/A kw:Qq (s) (A)] | 18:TJ"},
      {"[ 1 [ 2", {}, ""},  // still open at the end: discarded
      {"<< /K [1 << /L true >>] >> BDC", {}, "0:<</K [1 <</L true>>]>> | 27:BDC"},
  });
}

TEST(PDFContentParser, BrokenTokensAreSkippedByteByByte) {
  check({
      {"(a\\(b\\)c\\\\d\\101\\12x) Tj", {}, "0:(a(b)c\\x5cdA\\x0ax) | 21:Tj"},
      {"(ab", {}, "1:Unknown([97, 98])"},
      {"((a)", {}, "1:(a)"},
      {"(()", {}, "1:()"},
      {"q (a ( Q", {}, "0:Qq | 3:Unknown([97]) | 7:Q"},
      {"<48 65 6C6C 6F> Tj <ABC> Tj", {}, "0:(Hello) | 16:Tj | 19:(\\xab\\xc0) | 25:Tj"},
      {"<4G> x", {}, "0:(@) | 2:G | 3:Unknown([62]) | 5:Unknown([120])"},
      {"<12 x", {}, "0:(\\x12) | 4:Unknown([120])"},
      {"<12 3", {}, "1:12 | 4:3"},
      {"/A#42 /A#4 x", {}, "0:/AB | 6:/A4 | 11:Unknown([120])"},
      {"-.5 + -. x", {}, "0:r-0.5 | 4:Unknown([43]) | 7:Unknown([46]) | 9:Unknown([120])"},
      {") x", {}, "0:Unknown([]) | 2:Unknown([120])"},
      // A stray ")" after whitespace is read once as a token and once more by the forced step.
      {" ) x", {}, "1:Unknown([]) | 1:Unknown([]) | 3:Unknown([120])"},
      {"EI Q 1 ID", {}, "3:Q | 5:1 | 7:ID"},
  });
}

TEST(PDFContentParser, InlineImages) {
  check({
      {"BI /W 2 /H 2 /BPC 8 /CS /G ID\n\x01\x02\x03\x04\nEI Q", {},
       "27:II<</BPC 8 /CS /G /H 2 /W 2>>{\\x01\\x02\\x03\\x04} | 38:Q"},
      {"BI /W 2 /H 2 /BPC 8 /CS /G ID\n\x01\x02\x03\x04 EI Q", {},
       "27:II<</BPC 8 /CS /G /H 2 /W 2>>{\\x01\\x02\\x03\\x04 } | 38:Q"},
      {"BI /F /A85 ID\nab~>\nEI Q", {}, "11:II<</F /A85>>{ab} | 22:Q"},
      {"BI /Filter /ASCII85Decode ID x~> EI Q", {}, "26:II<</Filter /ASCII85Decode>>{x} | 36:Q"},
      {"BI /F [/A85 /Fl] ID x~>\r\nEI Q", {}, "17:II<</F [/A85 /Fl]>>{x} | 28:Q"},
      // F wins over Filter; an empty array or one starting with something else means EI.
      {"BI /F /AHx /Filter /A85 ID x~> EI Q", {}, "24:II<</F /AHx /Filter /A85>>{x~> } | 34:Q"},
      {"BI /F [] ID x~> EI Q", {}, "9:II<</F []>>{x~> } | 19:Q"},
      {"BI /F [1 /A85] ID x~> EI Q", {}, "15:II<</F [1 /A85]>>{x~> } | 25:Q"},
      {"BI /W 1 /H 1 /D [1 0] /F [/AHx] ID ab EI Q", {},
       "32:II<</D [1 0] /F [/AHx] /H 1 /W 1>>{ab } | 41:Q"},
      // EI inside the data ends it only before whitespace or the end.
      {"BI ID EIx\tEI Q", {}, "3:II<<>>{EIx\\x09} | 13:Q"},
      {"BI ID abEI", {}, "3:II<<>>{ab}"},
      {"BI /W 1 ID", {}, "8:II<</W 1>>{}"},
      {"BI ID EI Q", {}, "3:II<<>>{} | 9:Q"},
      // Operands before BI are dropped; keywords in the dictionary are held like operands.
      {"1 2 BI /W 1 foo /H 2 ID x EI Q", {}, "21:II<</H 2 /W 1>>{x } | 29:Q"},
      {"BI /W [1 2] ID x EI Q", {}, "12:II<</W [1 2]>>{x } | 20:Q"},
  });
}

TEST(PDFContentParser, InlineImageDataKeepsItsOwnWhitespace) {
  check({
      // One whitespace byte after ID is syntax; the rest is data, NUL and line ends included.
      {"BI ID\n\n\x00" "ab\r\n\r\nEI Q"s, {}, "3:II<<>>{\\x0a\\x00ab\\x0d\\x0a} | 17:Q"},
      {"BI ID \x00\x00\n EI Q"s, {}, "3:II<<>>{\\x00\\x00\\x0a } | 13:Q"},
      {"BI ID\r\n\rX\rEI Q", {}, "3:II<<>>{\\x0dX} | 13:Q"},
      {"BI ID\r\rX\n\nEI Q", {}, "3:II<<>>{\\x0dX\\x0a} | 13:Q"},
      // Without its marker the data run to the end, all of them.
      {"BI ID abc\n", {}, "3:II<<>>{abc\\x0a}"},
      {"BI ID abc\n", {7}, "3:II<<>>{abc\\x0a}"},
      // Across segments: the marker, the line end before it and the data.
      {"BI ID\nab\r\nEI Q", {4, 7, 9, 11}, "3:II<<>>{ab} | 13:Q"},
      {"BI /F /A85 ID\nab~>\nEI Q", {15, 16, 17}, "11:II<</F /A85>>{ab} | 22:Q"},
  });
}

TEST(PDFContentParser, NestingBeyondTheBoundIsSkipped) {
  const std::size_t bound = limits::kMaxNestingDepth;
  // One level more than the bound: the innermost array and its content are dropped.
  const std::string content =
      std::string(bound + 1, '[') + "1" + std::string(bound + 1, ']') + " 2 Q";
  std::string nested;
  for (std::size_t i = 0; i < bound; ++i) nested += '[';
  for (std::size_t i = 0; i < bound; ++i) nested += ']';
  EXPECT_EQ(parse_all(content),
            (std::vector<std::string>{"0:" + nested, std::to_string(2 * bound + 4) + ":2",
                                      std::to_string(2 * bound + 6) + ":Q"}));
  // Skipped closers of any kind count; the rest closes the open levels.
  const std::string mixed =
      std::string(bound, '[') + "<< { 5 } >>" + std::string(bound, ']') + " Q";
  EXPECT_EQ(parse_all(mixed).size(), 2u);
  EXPECT_EQ(parse_all(mixed), testing::literal_parse_all(mixed, {}));
}

TEST(PDFContentParser, PendingOperandsAreBounded) {
  const std::size_t bound = limits::kMaxPendingOperands;
  std::string content;
  for (std::size_t i = 0; i < bound + 5; ++i) content += "1 ";
  content += "Q 7 w";
  PDFContentParser parser({SharedBytes::copy_of(as_bytes(content))});
  std::size_t operands = 0;
  std::vector<std::string> rest;
  while (auto t = parser.next_with_pos()) {
    if (t->token.operand_if() && rest.empty()) {
      ++operands;
    } else {
      rest.push_back(testing::describe(*t));
    }
  }
  EXPECT_EQ(operands, bound);
  const std::size_t q = 2 * (bound + 5);
  EXPECT_EQ(rest, (std::vector<std::string>{std::to_string(q) + ":Q",
                                            std::to_string(q + 2) + ":7",
                                            std::to_string(q + 4) + ":Ww"}));

  // Inside an array the bound counts the items; the array itself is kept.
  std::string array = "[";
  for (std::size_t i = 0; i < bound + 5; ++i) array += "2 ";
  array += "] TJ [ ] 3 Tc";
  PDFContentParser arrays({SharedBytes::copy_of(as_bytes(array))});
  auto first = arrays.next_with_pos();
  ASSERT_TRUE(first && first->token.operand_if() && first->token.operand_if()->array_if());
  EXPECT_EQ(first->token.operand_if()->array_if()->size(), bound);
  std::vector<std::string> after;
  while (auto t = arrays.next_with_pos()) after.push_back(testing::describe(*t));
  const std::size_t tj = 1 + 2 * (bound + 5) + 2;
  EXPECT_EQ(after, (std::vector<std::string>{std::to_string(tj) + ":TJ",
                                             std::to_string(tj + 3) + ":[]",
                                             std::to_string(tj + 7) + ":3",
                                             std::to_string(tj + 9) + ":Tc"}));
}

}  // namespace
}  // namespace veltrin
