/*
 * Checks parse_tounicode_cmap, which reads the bfchar, bfrange, cidchar and cidrange sections of a
 * CMap stream into a UnicodeMap from codes to UTF-8 text and ignores other operators. Each Case
 * lists expected lookups, where nullopt means no entry, and check parses the stream and compares
 * only those codes. The stream is first read line by line and is reread as a flat run of tokens
 * only when the lines yield nothing, so cases cover both paths. Later tests bound the work: a
 * whole-space range keeps only Unicode scalar values, a stream holds at most 2,000,000 entries,
 * and random or huge inputs still return a map.
 */
#include "core/font/tounicode.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace veltrin {
namespace {

using Text = std::optional<std::string>;
using Expect = std::map<std::uint32_t, Text>;

// Lets each case give its stream as a string literal instead of a byte buffer.
UnicodeMap parse(std::string_view text) { return parse_tounicode_cmap(as_bytes(text)); }

struct Case {
  const char* what;
  std::string stream;
  Expect expect;
};

// Only the listed codes are checked, so a case proves presence or absence for those codes and
// nothing about other entries.
void check(const Case& c) {
  const UnicodeMap map = parse(c.stream);
  for (const auto& [cid, text] : c.expect) {
    EXPECT_EQ(map.get_unichr(cid), text) << c.what << ", cid " << std::hex << cid;
  }
}

TEST(ToUnicode, Bfchar) {
  // Tokens pair up as source and destination hex strings, and a destination is read as UTF-16BE,
  // so <0042> gives "B" and <D83DDE00> gives one astral character. A one-byte destination such as
  // <02> gives empty text. An odd digit count or an inner space drops only that pair. A leading
  // plus is accepted, but <-2> is unreadable rather than 0xFFFFFFFE.
  const Case cases[] = {
      {"one entry", "1 beginbfchar\n<0041> <0042>\nendbfchar\n", {{0x41, "B"}}},
      {"two pairs on a line", "2 beginbfchar\n<01> <0061> <02> <0062>\nendbfchar",
       {{1, "a"}, {2, "b"}}},
      {"odd last token ignored", "beginbfchar\n<01> <0061> <02>\nendbfchar",
       {{1, "a"}, {2, std::nullopt}}},
      {"CR line ends", "1 beginbfchar\r<0041> <0042>\rendbfchar\r", {{0x41, "B"}}},
      {"CRLF and indentation", "  1 beginbfchar \r\n  <0041> <0042>  \r\n endbfchar\r\n",
       {{0x41, "B"}}},
      {"unclosed section runs to the end", "beginbfchar\n<01> <0061>\n<02> <0062>",
       {{1, "a"}, {2, "b"}}},
      {"end keyword on a data line keeps the section open",
       "beginbfchar\n<01> <0061> endbfchar\n<02> <0062>\n", {{1, "a"}, {2, "b"}}},
      {"outside a section", "<01> <0061>\nbeginbfchar\nendbfchar\n<02> <0062>",
       {{1, std::nullopt}, {2, std::nullopt}}},
      {"odd digits", "beginbfchar\n<01> <061>\nendbfchar\n<02> <0062>", {{1, std::nullopt}}},
      {"space inside a destination", "beginbfchar\n<01> <00 61>\n<02> <0062>\nendbfchar",
       {{1, std::nullopt}, {2, "b"}}},
      {"multi-character destination", "beginbfchar\n<0003> <00660066>\nendbfchar",
       {{3, "ff"}}},
      {"surrogate pair destination", "beginbfchar\n<0003> <D83DDE00>\nendbfchar",
       {{3, "\U0001F600"}}},
      {"empty destination", "beginbfchar\n<0003> <>\nendbfchar", {{3, ""}}},
      {"later entry replaces", "beginbfchar\n<01> <0061>\n<01> <0062>\nendbfchar",
       {{1, "b"}}},
      {"source with sign", "beginbfchar\n<+1> <0061>\n<-2> <0062>\nendbfchar",
       {{1, "a"}, {0xFFFFFFFE, std::nullopt}}},
      {"source above 32 bits", "beginbfchar\n<100000000> <0061>\nendbfchar", {{0, std::nullopt}}},
      {"non-hex words ignored", "beginbfchar\n<01> /space <02> <0062>\nendbfchar",
       {{1, std::string()}, {0x62, std::nullopt}}},  // <02> is one byte: no character
  };
  for (const Case& c : cases) check(c);
}

TEST(ToUnicode, Bfrange) {
  // A range maps each code from the low bound upward to the destination with its last two bytes
  // raised by the offset, taken as one 16-bit value. For example, <0000>..<0005> from <0041> gives
  // code 3 "D", and from <00FF> code 0x11 gives <0100>. From <FFFF>, code 0x21 wraps to <0000>, a
  // NUL. A bracketed array gives one destination per code instead.
  const Case cases[] = {
      {"offset", "1 beginbfrange\n<0000> <0005> <0041>\nendbfrange", {{3, "D"}, {6, std::nullopt}}},
      {"carry", "beginbfrange\n<0010> <0011> <00FF>\nendbfrange", {{0x11, "\u0100"}}},
      {"carry dropped", "beginbfrange\n<0020> <0021> <FFFF>\nendbfrange",
       {{0x21, std::string(1, '\0')}}},
      {"six-byte destination", "beginbfrange\n<0001> <0002> <004100420043>\nendbfrange",
       {{1, "ABC"}, {2, "ABD"}}},
      {"surrogate pair", "beginbfrange\n<0001> <0002> <D83DDE00>\nendbfrange",
       {{1, "\U0001F600"}, {2, "\U0001F601"}}},
      {"array form", "beginbfrange\n<0001> <0002> [<0041> <0042> <0043>]\nendbfrange",
       {{1, "A"}, {2, "B"}, {3, std::nullopt}}},
      {"array with a bad destination", "beginbfrange\n<0001> <0003> [<0041> <41> <0043>]\nendbfrange",
       {{1, "A"}, {2, std::string()}, {3, "C"}}},
      {"array with an unreadable destination",
       "beginbfrange\n<0001> <0003> [<0041> <041> <0043>]\nendbfrange",
       {{1, "A"}, {2, std::nullopt}, {3, "C"}}},
      {"unclosed section", "beginbfrange\n<0000> <0005> <0041>\n", {{0, std::nullopt}}},
      {"begin discards collected lines",
       "beginbfrange\n<0000> <0005> <0041>\nbeginbfrange\n<0010> <0011> <0061>\nendbfrange",
       {{0, std::nullopt}, {0x10, "a"}}},
      {"too few tokens", "beginbfrange\n<0000> <0005>\n<0010> <0011> <0061>\nendbfrange",
       {{0, std::nullopt}, {0x11, "b"}}},
      {"bad bound", "beginbfrange\n<00x0> <0005> <0041>\nendbfrange", {{0, std::nullopt}}},
      {"explicit entries win over ranges",
       "beginbfrange\n<0000> <0005> <0041>\nendbfrange\nbeginbfchar\n<0002> <0078>\nendbfchar",
       {{1, "B"}, {2, "x"}}},
      {"whole cid space", "beginbfrange\n<00000000> <FFFFFFFF> <0000>\nendbfrange",
       {{0x41, "A"}, {0xFFFF, "\uFFFF"}, {0x10000, std::string(1, '\0')}}},
  };
  for (const Case& c : cases) check(c);
}

TEST(ToUnicode, CidcharAndCidrange) {
  // Cid sections give the destination as a decimal code point: a sign is allowed, but negative
  // values and surrogates such as 55296 give no entry. A range walks the code point up with the
  // code, skipping surrogates and wrapping at 2^32, so starting from 4294967295 code 0 is
  // rejected, code 1 gets U+0000 and code 2 gets U+0001. The cid entry replaces a bf entry even
  // when the cid section comes first, except that 160 does not replace a mapped space.
  const Case cases[] = {
      {"cidchar", "1 begincidchar\n<0041> 65\nendcidchar", {{0x41, "A"}}},
      {"cidchar with plus", "begincidchar\n<0041> +66\nendcidchar", {{0x41, "B"}}},
      {"negative cidchar", "begincidchar\n<0041> -65\nendcidchar", {{0x41, std::nullopt}}},
      {"cidchar surrogate", "begincidchar\n<0041> 55296\nendcidchar", {{0x41, std::nullopt}}},
      {"cidchar without number", "begincidchar\n<0041>\nendcidchar", {{0x41, std::nullopt}}},
      {"cidchar unclosed", "begincidchar\n<0041> 65\n<0042> 66", {{0x41, "A"}, {0x42, "B"}}},
      {"cidrange", "begincidrange\n<0010> <0012> 97\nendcidrange",
       {{0x10, "a"}, {0x12, "c"}, {0x13, std::nullopt}}},
      {"cidrange unclosed", "begincidrange\n<0010> <0012> 97\n", {{0x10, std::nullopt}}},
      {"cidrange reversed", "begincidrange\n<0012> <0010> 97\nendcidrange",
       {{0x10, std::nullopt}, {0x12, std::nullopt}}},
      {"cidrange skips surrogates", "begincidrange\n<0000> <0002> 55295\nendcidrange",
       {{0, "\uD7FF"}, {1, std::nullopt}, {2, std::nullopt}}},
      {"cidrange wraps the code point", "begincidrange\n<0000> <0002> 4294967295\nendcidrange",
       {{0, std::nullopt}, {1, std::string(1, '\0')}, {2, "\u0001"}}},
      {"no-break space keeps a space",
       "beginbfchar\n<0005> <0020>\nendbfchar\nbegincidchar\n<0005> 160\nendcidchar",
       {{5, " "}}},
      {"later passes replace earlier ones",
       "begincidchar\n<0005> 66\nendcidchar\nbeginbfchar\n<0005> <0041>\nendbfchar",
       {{5, "B"}}},
  };
  for (const Case& c : cases) check(c);
}

TEST(ToUnicode, NothingElseIsRead) {
  const std::string stream =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CMapName /Adobe-Identity-UCS def\n/WMode 1 def\n1 begincodespacerange\n<0000> <FFFF>\n"
      "endcodespacerange\n/usecmap Identity-V\nendcmap\n";
  const UnicodeMap map = parse(stream);
  // The codespace, CMapName, WMode and usecmap lines add neither entries nor attributes, and
  // vertical stays false even with /WMode 1.
  EXPECT_TRUE(map.is_empty());
  EXPECT_TRUE(map.attrs.empty());
  EXPECT_FALSE(map.vertical);
  EXPECT_TRUE(parse("").is_empty());
}

TEST(ToUnicode, InvalidUtf8BecomesReplacementCharacters) {
  // The stray byte turns into U+FFFD inside the line, which breaks that line's token only.
  const UnicodeMap map = parse("beginbfchar\n<01> <\xFF" "0061>\n<02> <0062>\nendbfchar");
  EXPECT_EQ(map.get_unichr(1), std::nullopt);
  EXPECT_EQ(map.get_unichr(2), "b");
}

TEST(ToUnicode, MapsWithoutUsableLinesAreReadAsTokens) {
  // When no line holds a usable section, the stream is tokenised instead, as when the whole map is
  // on one line or an end keyword shares a bfrange data line. Hex tokens then need no white space
  // between them. In this mode an unclosed bfrange or cidrange adds nothing, while an unclosed
  // bfchar still runs to the end.
  const Case cases[] = {
      {"one line",
       "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry "
       "(Adobe) /Ordering (UCS) /Supplement 0 >> def 1 begincodespacerange <00> <FF> "
       "endcodespacerange 2 beginbfchar <01> <0041> <02> <0042> endbfchar 1 beginbfrange <10> "
       "<12> <0061> endbfrange 1 beginbfrange <20> <21> [<0078> <0079>] endbfrange endcmap",
       {{1, "A"}, {2, "B"}, {0x11, "b"}, {0x20, "x"}, {0x21, "y"}}},
      {"end keyword on the data line", "1 beginbfrange\n<01> <05> <0041> endbfrange\n",
       {{1, "A"}, {5, "E"}}},
      {"no white space between tokens", "2 beginbfchar<01><0041><02><0042>endbfchar",
       {{1, "A"}, {2, "B"}}},
      {"cid sections", "begincidchar <41> 97 endcidchar begincidrange <50> <51> 120 endcidrange",
       {{0x41, "a"}, {0x50, "x"}, {0x51, "y"}}},
      {"unclosed ranges contribute nothing",
       "beginbfrange <01> <05> <0041> begincidrange <10> <11> 65",
       {{1, std::nullopt}, {0x10, std::nullopt}}},
      {"unclosed bfchar runs to the end", "beginbfchar <01> <0041> <02> <0042>",
       {{1, "A"}, {2, "B"}}},
      {"array form with an unreadable destination",
       "beginbfrange <01> <03> [<0041> <41x> <0043>] endbfrange",
       {{1, "A"}, {2, std::nullopt}, {3, "C"}}},
      {"no-break space keeps a space",
       "beginbfchar <05> <0020> endbfchar begincidchar <05> 160 endcidchar", {{5, " "}}},
  };
  for (const Case& c : cases) check(c);

  // A stream whose lines found something is left as they read it.
  const UnicodeMap lines =
      parse("beginbfchar\n<01> <0041>\nendbfchar\nbeginbfrange <02> <03> <0042> endbfrange");
  // The bfchar lines produced an entry, so the bfrange on one line after them is never tokenised
  // and code 2 stays unmapped.
  EXPECT_EQ(lines.get_unichr(1), "A");
  EXPECT_EQ(lines.get_unichr(2), std::nullopt);
}

TEST(ToUnicode, WholeCidSpaceCidrangeIsBounded) {
  const auto start = std::chrono::steady_clock::now();
  const UnicodeMap map = parse("1 begincidrange\n<00000000> <FFFFFFFF> 0\nendcidrange\n");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(map.get_unichr(0x41), "A");
  EXPECT_EQ(map.get_unichr(0xD800), std::nullopt);
  EXPECT_EQ(map.get_unichr(0xE000), "\uE000");
  EXPECT_EQ(map.get_unichr(0x10FFFF), "\U0010FFFF");
  EXPECT_EQ(map.get_unichr(0x110000), std::nullopt);
  // 0x110000 code points less the 0x800 surrogates leaves 1,112,064 entries, one for each scalar
  // value reached by the codes 0 to 0x10FFFF.
  EXPECT_EQ(map.cid2unichr.size(), 0x110000u - 0x800u);
  // Generous: about a second in an optimised build, several under the sanitizers.
  EXPECT_LT(elapsed, std::chrono::seconds(20));

  // A code point near 2^32 reaches the scalar values after wrapping around.
  const UnicodeMap wrapped = parse("begincidrange\n<00000000> <FFFFFFFF> 4294967295\nendcidrange");
  // Starting at 4294967295, code 0 is rejected, code 1 wraps to U+0000 and code 0x42 reaches
  // U+0041.
  EXPECT_EQ(wrapped.get_unichr(0), std::nullopt);
  EXPECT_EQ(wrapped.get_unichr(1), std::string(1, '\0'));
  EXPECT_EQ(wrapped.get_unichr(0x42), "A");
}

TEST(ToUnicode, EntriesPerStreamAreBounded) {
  // Two whole-space lines ask for 2,224,128 entries; the second stops at the budget and a
  // third line is skipped.
  const UnicodeMap map = parse(
      "begincidrange\n<00000000> <FFFFFFFF> 0\n<100000000> <0> 0\n"
      "<10000000> <1FFFFFFF> 0\n<20000000> <20000001> 65\nendcidrange\n");
  // The first line adds 1,112,064 entries and the <100000000> line is skipped as an unreadable
  // bound. The third line may add only 887,936 more to reach 2,000,000, which still covers
  // 0x10000041 as U+0041. The last line finds the budget spent.
  EXPECT_EQ(map.cid2unichr.size(), 2'000'000u);
  EXPECT_EQ(map.get_unichr(0x10000041), "A");
  EXPECT_EQ(map.get_unichr(0x20000000), std::nullopt);
}

TEST(ToUnicode, LongArraysAndSectionsAreReadWithoutCopies) {
  std::string items;
  // 300,000 items against a range spanning 2^32 codes, so the array length, not the range, sets
  // the entry count.
  for (int i = 0; i < 300'000; ++i) items += "<0041> ";
  // Read by lines, and (with the end keyword on the data line) by tokens.
  const std::string by_lines = "beginbfrange\n<0000> <FFFFFFFF> [" + items + "]\nendbfrange\n";
  const std::string by_tokens = "beginbfrange <0000> <FFFFFFFF> [" + items + "] endbfrange";
  for (const std::string* stream : {&by_lines, &by_tokens}) {
    const UnicodeMap map = parse(*stream);
    // Each array item maps one code, so codes 0 to 299,999 get "A" and code 300,000, past the
    // array, gets nothing.
    EXPECT_EQ(map.cid2unichr.size(), 300'000u);
    EXPECT_EQ(map.get_unichr(299'999), "A");
    EXPECT_EQ(map.get_unichr(300'000), std::nullopt);
  }
  // Millions of empty lines and of empty tokens give nothing, and quickly.
  EXPECT_TRUE(parse(std::string(4'000'000, '\n')).is_empty());
  // One million <> tokens pair into empty sources, which have no readable code, so nothing is
  // added.
  std::string empties = "beginbfchar ";
  for (int i = 0; i < 1'000'000; ++i) empties += "<>";
  EXPECT_TRUE(parse(empties).is_empty());
}

TEST(ToUnicode, HexTokens) {
  // A token runs from a '<' to the next '>' and keeps any inner '<' or space; a trailing '<' with
  // no '>' after it is dropped.
  EXPECT_EQ(extract_hex_sequences("<01> x <0203>y<"), (std::vector<std::string_view>{"<01>", "<0203>"}));
  EXPECT_EQ(extract_hex_sequences("<<01>> <a b>"), (std::vector<std::string_view>{"<<01>", "<a b>"}));
  EXPECT_TRUE(extract_hex_sequences("no brackets >").empty());

  struct ValueCase {
    std::string_view token;
    std::optional<std::uint32_t> value;
  };
  // Values strip repeated angle brackets and allow one leading plus. An empty body, a lone plus, a
  // minus, an inner space, an 0x prefix or a value above 32 bits gives nullopt, and <FFFFFFFF> is
  // the largest accepted value.
  const ValueCase values[] = {
      {"<0041>", 0x41}, {"<<<ff>>", 0xFF}, {"<+1F>", 0x1F}, {"<>", std::nullopt},
      {"<+>", std::nullopt}, {"<-1>", std::nullopt}, {"<FFFFFFFF>", 0xFFFFFFFF},
      {"<100000000>", std::nullopt}, {"<0 1>", std::nullopt}, {"<0x1>", std::nullopt},
  };
  for (const auto& c : values) EXPECT_EQ(parse_hex_value(c.token), c.value) << c.token;

  struct BytesCase {
    std::string_view token;
    std::optional<Bytes> bytes;
  };
  // Bytes need an even count of hex digits after an optional leading plus: <0041> is two bytes and
  // <> is none, while <041>, a plus after digits, non-hex letters and non-ASCII bytes all fail.
  const BytesCase bytes[] = {
      {"<0041>", Bytes{0x00, 0x41}}, {"<>", Bytes{}}, {"<041>", std::nullopt},
      {"<+1ff>", Bytes{0x01, 0xFF}}, {"<00 41>", std::nullopt}, {"<1+>", std::nullopt},
      {"<-1>", std::nullopt}, {"<zz>", std::nullopt}, {"<\xC3\xA9>", std::nullopt},
  };
  for (const auto& c : bytes) EXPECT_EQ(parse_hex_bytes(c.token), c.bytes) << c.token;
}

// Random streams built from the syntax's own pieces: the parser returns a map, whatever the
// mix (the sanitizer builds check that nothing reads out of bounds).
TEST(ToUnicode, RandomStreamsAlwaysGiveAMap) {
  const std::vector<std::string> pieces = {
      "beginbfchar", "endbfchar", "beginbfrange", "endbfrange", "begincidchar", "endcidchar",
      "begincidrange", "endcidrange", "<0041>", "<00>", "<FFFFFFFF>", "<D83DDE00>", "<",
      ">", "[", "]", "<<", ">>", "12", "-3", "+", "4294967295", "\n", "\r", " ", "\t",
      "\xFF", "\xE2\x80\xA8", "<0 1>", "/space", "<0000> <00FF> 65"};
  // The fixed seed makes the 400 streams the same on every run, so a failure can be reproduced.
  std::mt19937 rng(11);
  for (int round = 0; round < 400; ++round) {
    std::string stream;
    const int n = static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) {
      stream += pieces[rng() % pieces.size()];
      if (rng() % 2) stream += ' ';
    }
    const UnicodeMap map = parse(stream);
    // The lookups only exercise the map; their results are not checked.
    for (std::uint32_t cid : {0u, 0x41u, 0xFFFFFFFFu}) (void)map.get_unichr(cid);
  }
}

}  // namespace
}  // namespace veltrin
