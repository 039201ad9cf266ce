// The group 4 parser bit by bit: modes, runs, uncompressed mode, the end of block, byte
// alignment, the reference-line searches, and what it does with state set from outside.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/codec/ccitt_decoder.hpp"
#include "core/codec/ccitt_parser.hpp"
#include "support/codec_encoders.hpp"

namespace veltrin {
namespace {

using Line = CCITTLine;
using testing::pack_bits;

constexpr const char* kEofb = "000000000001 000000000001";

std::vector<Line> lines_of(CCITTG4Parser& p) {
  std::vector<Line> out;
  for (auto& l : p.take_completed_lines()) out.push_back(std::move(l.bits));
  return out;
}

void feed(CCITTG4Parser& p, std::string_view bits) { p.feedbytes(as_bytes(pack_bits(bits))); }

// A parser whose reference line is `ref`.
CCITTG4Parser with_reference(const Line& ref) {
  CCITTG4Parser p(ref.size(), false);
  p.set_curline(ref);
  p.reset_line();
  return p;
}

TEST(CcittParser, VerticalZeroOnAWhiteLine) {
  CCITTG4Parser p(4, false);
  feed(p, "1");
  auto done = p.take_completed_lines();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].y, 0u);
  EXPECT_EQ(done[0].bits, Line({1, 1, 1, 1}));
  // Each further 1 bit is another line (the zero bits that padded the byte above only led
  // into the tree, so a fresh parser shows it).
  CCITTG4Parser q(4, false);
  feed(q, "1111");
  done = q.take_completed_lines();
  ASSERT_EQ(done.size(), 4u);
  EXPECT_EQ(done[3].y, 3u);
  EXPECT_EQ(done[3].bits, Line({1, 1, 1, 1}));

  CCITTFaxDecoder d(4, false, false), r(4, false, true);
  d.feedbytes(as_bytes(pack_bits("1")));
  r.feedbytes(as_bytes(pack_bits("1")));
  EXPECT_EQ(d.close(), Bytes{0xF0});
  EXPECT_EQ(r.close(), Bytes{0x00});
  EXPECT_EQ(d.close(), Bytes{0xF0});  // close keeps the output
}

TEST(CcittParser, HorizontalRuns) {
  CCITTG4Parser p(4, false);
  feed(p, "001 1000 010");  // white 3, black 1
  EXPECT_EQ(lines_of(p), std::vector<Line>({{1, 1, 1, 0}}));

  // Make-up codes add up in either run before the colour changes.
  CCITTG4Parser q(100, false);
  feed(q, "001 11011");  // horizontal, white 64
  EXPECT_EQ(q.state(), CCITTG4Parser::ParseState::Horiz1);
  EXPECT_EQ(q.color(), 1);
  feed(q, "00110101");  // white 0: n1 = 64 and the black run follows
  EXPECT_EQ(q.state(), CCITTG4Parser::ParseState::Horiz2);
  EXPECT_EQ(q.color(), 0);
  EXPECT_EQ(q.n1(), 64u);
  feed(q, "000011010100");  // black 36
  Line want(100, 1);
  std::fill(want.begin() + 64, want.end(), 0);
  EXPECT_EQ(lines_of(q), std::vector<Line>({want}));
  EXPECT_EQ(q.state(), CCITTG4Parser::ParseState::Mode);
  EXPECT_EQ(q.color(), 1);

  CCITTG4Parser m(3000, false);
  // White 2560 + 64 + 1, then black 1792 + 0: cut at the end of the line.
  feed(m, "001 000000011111 11011 000111 00000001000 0000110111");
  const auto done = lines_of(m);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(std::count(done[0].begin(), done[0].end(), 1), 2625);
  EXPECT_EQ(std::count(done[0].begin(), done[0].end(), 0), 375);
}

TEST(CcittParser, UncompressedMode) {
  CCITTG4Parser p(8, false);
  feed(p, "0000001111 1 00000011");  // enter, "1", "T00"
  EXPECT_EQ(p.get_bits(), "10");
  EXPECT_EQ(p.curpos(), 2);
  EXPECT_EQ(p.color(), 0);
  EXPECT_EQ(p.state(), CCITTG4Parser::ParseState::Mode);

  // Digits past the width complete the line and go on in the next one.
  CCITTG4Parser q(3, false);
  feed(q, "0000001111 00001 0000000010");  // "00001", then "T1000"
  EXPECT_EQ(lines_of(q), std::vector<Line>({{0, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(q.get_bits(), "00");
  EXPECT_EQ(q.color(), 1);
}

TEST(CcittParser, EndOfBlockIsStickyUntilReset) {
  CCITTG4Parser p(4, false);
  feed(p, std::string("1 ") + kEofb + " 1 1 1");
  EXPECT_EQ(lines_of(p).size(), 1u);
  p.feedbytes(as_bytes(std::string(4, '\xFF')));
  EXPECT_TRUE(lines_of(p).empty());
  p.reset();
  feed(p, "1");
  const auto done = p.take_completed_lines();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].y, 0u);
}

TEST(CcittParser, UnknownBitsAndExtensionsAreSkipped) {
  // After "0000000" only the end-of-block code goes on: the 1 bits that follow are dropped,
  // and the decoder is still waiting in the middle of the code.
  CCITTG4Parser p(4, false);
  feed(p, "0000000 1111");
  EXPECT_TRUE(lines_of(p).empty());
  // An extension code leaves the tree above its leaf: the next bit decides from there.
  CCITTG4Parser q(4, false);
  feed(q, "0000001000 1");  // extension 1, then "000000100" + "1" is extension 2
  EXPECT_TRUE(lines_of(q).empty());
  EXPECT_EQ(q.curpos(), -1);
}

TEST(CcittParser, ByteAlignDropsTheRestOfTheByte) {
  CCITTG4Parser aligned(4, true), packed(4, false);
  const std::string data = pack_bits("11111111 10000000");
  aligned.feedbytes(as_bytes(data));
  packed.feedbytes(as_bytes(data));
  EXPECT_EQ(aligned.take_completed_lines().size(), 2u);
  EXPECT_EQ(packed.take_completed_lines().size(), 9u);
  // A code left unfinished at the line's end is dropped too: "001" in the rest of the byte.
  CCITTG4Parser h(4, true);
  feed(h, "1 001 0000 1");
  EXPECT_EQ(h.take_completed_lines().size(), 2u);
  EXPECT_EQ(h.state(), CCITTG4Parser::ParseState::Mode);
}

TEST(CcittParser, ChangingElementsOnTheReferenceLine) {
  // b1: the first change on the reference line after a0 to the opposite of a0's colour.
  CCITTG4Parser p = with_reference({1, 1, 0, 0, 1, 1, 1, 1});
  p.do_vertical(0);  // b1 = 2
  EXPECT_EQ(p.get_bits(), "11");
  EXPECT_EQ(p.color(), 0);
  p.do_vertical(0);  // black a0: b1 = 4
  EXPECT_EQ(p.get_bits(), "1100");
  p.do_pass();  // no change left: b1 = b2 = the end of the line
  EXPECT_EQ(p.curpos(), 8);
  EXPECT_EQ(p.get_bits(), "11001111");
  EXPECT_EQ(p.color(), 1);

  // Pass: a0 moves below b2 and keeps its colour.
  CCITTG4Parser q = with_reference({1, 0, 0, 1, 1, 0, 1, 1});
  q.do_pass();  // b1 = 1, b2 = 3
  EXPECT_EQ(q.curpos(), 3);
  EXPECT_EQ(q.color(), 1);
  q.do_vertical(-1);  // b1 = 5
  EXPECT_EQ(q.get_bits(), "1111");
  EXPECT_EQ(q.color(), 0);

  // A reference line starting black changes at 0 for a white a0 before the line.
  CCITTG4Parser r = with_reference({0, 0, 1, 1});
  r.do_vertical(0);
  EXPECT_EQ(r.curpos(), 0);
  EXPECT_EQ(r.color(), 0);
  r.do_vertical(0);  // b1 = 2
  EXPECT_EQ(r.curline(), Line({0, 0, 1, 1}));

  // Offsets past either end of the line are clamped to it.
  CCITTG4Parser s(4, false);
  s.do_vertical(-3);  // b1 = 4 on a white line: a1 = 1
  EXPECT_EQ(s.curpos(), 1);
  s.do_vertical(3);  // black: b1 = 4 again, a1 = 7 clamped to 4
  EXPECT_EQ(s.curpos(), 4);
  EXPECT_EQ(s.curline(), Line({1, 0, 0, 0}));
}

TEST(CcittParser, StepsCalledOnTheirOwn) {
  CCITTG4Parser p(6, false);
  EXPECT_EQ(p.get_bits(), "");
  p.do_horizontal(2, 0);
  EXPECT_EQ(p.get_bits(), "11");
  p.do_horizontal(1, 10);  // white 1, then black to the end of the line
  EXPECT_EQ(p.curline(), Line({1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(p.curpos(), 6);
  EXPECT_TRUE(p.take_completed_lines().empty());  // only feedbytes completes these
  p.do_uncompressed("1");  // past the end: skipped, but the line completes
  EXPECT_EQ(p.take_completed_lines().size(), 1u);
  EXPECT_EQ(p.curpos(), -1);
}

TEST(CcittParser, StateFromOutsideTheModel) {
  // Width 0: every code completes an empty line.
  CCITTFaxDecoder empty(0, false, false);
  empty.feedbytes(as_bytes(pack_bits("1 0001 001 1000 010 0000001111 1 00000011")));
  EXPECT_EQ(empty.parser().y(), 5u);
  EXPECT_TRUE(empty.close().empty());

  // A current line shorter than the width: writes stop at its end; the line completes once
  // the position reaches the width, with the values it has.
  CCITTG4Parser p(4, false);
  p.set_curline({1, 1});
  p.do_horizontal(3, 3);
  EXPECT_EQ(p.curline(), Line({1, 1}));
  EXPECT_EQ(p.curpos(), 2);
  p.set_curline({0, 0});
  p.set_curpos(-1);
  // b1 = 4 on the white reference: a1 = 4 completes the line. The next line's reference is
  // that short line: searches stop at its end.
  feed(p, "1 1 1 011");
  EXPECT_EQ(lines_of(p), std::vector<Line>({{1, 1}}));
  EXPECT_EQ(p.curpos(), 3);
  EXPECT_EQ(p.refline().size(), 2u);

  // A position past the width: get_bits stops at the line's end, searches find the end of
  // the reference line.
  CCITTG4Parser q(4, false);
  q.set_curpos(100);
  EXPECT_EQ(q.get_bits(), "1111");
  q.do_vertical(0);
  EXPECT_EQ(q.curpos(), 4);
  q.set_curpos(std::numeric_limits<std::int64_t>::max());
  q.do_pass();
  EXPECT_EQ(q.curpos(), 4);
  q.set_curpos(std::numeric_limits<std::int64_t>::max());
  q.do_uncompressed("01");  // nothing written; each digit completes a line
  EXPECT_EQ(q.take_completed_lines().size(), 1u);
  EXPECT_EQ(q.get_bits(), "1");
  // A position below -1 counts as the start of the line.
  q.set_curpos(-7);
  EXPECT_EQ(q.get_bits(), "");
  q.do_horizontal(1, 1);
  EXPECT_EQ(q.curpos(), 2);
}

TEST(CcittParser, SplittingTheInputChangesNothing) {
  const std::string data =
      pack_bits("001 1000 010 1 011 0001 0000001111 01 00000010 010 1 1 000011 1 1");
  CCITTFaxDecoder whole(4, false, false);
  whole.feedbytes(as_bytes(data));
  for (std::size_t cut = 0; cut <= data.size(); ++cut) {
    CCITTFaxDecoder parts(4, false, false);
    parts.feedbytes(as_bytes(std::string_view(data).substr(0, cut)));
    parts.feedbytes(as_bytes(std::string_view(data).substr(cut)));
    EXPECT_EQ(parts.close(), whole.close()) << cut;
  }
  EXPECT_GE(whole.close().size(), 5u);
}

}  // namespace
}  // namespace veltrin
