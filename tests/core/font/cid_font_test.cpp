// Fonts built from font dictionaries: code maps, text, widths, displacements, descent and
// names, the fallback orders of widths and text, and the minimal font of the Python class.
#include "core/font/cid_font.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/font/metrics.hpp"
#include "core/font/mock_font.hpp"
#include "core/utils/text.hpp"
#include "font_dicts.hpp"
#include "support/allocation_counter.hpp"
#include "support/ttf_builder.hpp"

namespace veltrin {
namespace {

using namespace veltrin::testing;
using Text = std::optional<std::string>;

enum class Kind { CMap, Identity, IdentityByte };

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Glyph ids are the printable ASCII codes minus 29: glyph 36 is "A", glyph 3 a space.
Bytes ascii_ttf() {
  return make_font({format4({{0x20, 0x7E, -29, {}}, {0xFFFF, 0xFFFF, 1, {}}})}, {{3, 1, 0}});
}

const std::string kToUnicode =
    "/CIDInit /ProcSet findresource begin\n2 beginbfchar\n<0001> <4E00>\n<000A> <0041>\n"
    "endbfchar\nend\n";

struct FontCase {
  const char* what;
  PDFDict spec;
  std::optional<Bytes> tounicode;
  std::optional<Bytes> ttf;
  bool is_type0;
  Kind kind;
  bool vertical;
  bool one_byte;
  Bytes input;
  std::vector<std::uint32_t> cids;
  std::vector<std::pair<std::uint32_t, Text>> texts;
  std::vector<std::pair<std::uint32_t, double>> widths;
  std::pair<std::uint32_t, CharDisp> disp;
  double descent;
  Text fontname;
};

PDFCIDFont build(const FontCase& c) {
  const auto view = [](const std::optional<Bytes>& b) {
    return b ? std::optional<ByteView>(*b) : std::nullopt;
  };
  return PDFCIDFont::new_with_ttf_and_cid2unicode(c.spec, view(c.tounicode), view(c.ttf),
                                                  c.is_type0, "F1", nullptr);
}

TEST(CIDFont, FontDictionaries) {
  using H = CharDisp::Horizontal;
  using V = CharDisp::Vertical;
  const FontCase cases[] = {
      {"Type1 standard 14 with Widths",
       dict({{"Type", name("Font")}, {"Subtype", name("Type1")}, {"BaseFont", name("Helvetica")},
             {"FirstChar", integer(65)}, {"Widths", arr({integer(700), O::null(), integer(650)})}}),
       std::nullopt, std::nullopt, false, Kind::CMap, false, true,
       bytes("AB"), {65, 66},
       {{0x41, "A"}, {0x27, "\u2019"}, {0x60, "\u2018"}, {0x7F, std::nullopt}, {300, std::nullopt}},
       // 66 has an entry without a width, so Helvetica's B counts.
       {{65, 0.7}, {66, 0.667}, {67, 0.65}, {0x20, 0.278}, {0x7F, 1.0}},
       {65, H{700 * 0.001}}, -0.25, "Helvetica"},
      {"Type1 standard 14 without Widths",
       dict({{"Subtype", name("Type1")}, {"BaseFont", name("Helvetica")},
             {"Encoding", name("WinAnsiEncoding")},
             {"FontDescriptor", dict_obj({{"Descent", integer(-207)}})}}),
       std::nullopt, std::nullopt, false, Kind::CMap, false, true,
       bytes("\x93" "A"), {0x93, 0x41},
       {{0x93, "\u201C"}, {0x80, "\u20AC"}, {0x41, "A"}},
       // The Euro sign has no built-in Helvetica width.
       {{0x93, 0.333}, {0x41, 0.667}, {0x80, 1.0}},
       {0x93, H{333 * 0.001}}, -0.207, "Helvetica"},
      {"simple TrueType",
       dict({{"Subtype", name("TrueType")}, {"BaseFont", name("ABCDEF+Arial")},
             {"Encoding", name("WinAnsiEncoding")}, {"FirstChar", integer(32)},
             {"Widths", arr({integer(250), integer(333)})},
             {"FontDescriptor", dict_obj({{"Descent", integer(-212)},
                                          {"FontName", name("ABCDEF+Arial")}})}}),
       std::nullopt, std::nullopt, false, Kind::CMap, false, true,
       bytes(" !\""), {32, 33, 34},
       {{32, " "}, {33, "!"}, {0x92, "\u2019"}},
       // A subset name has no built-in widths.
       {{32, 0.25}, {33, 0.333}, {34, 1.0}, {0x41, 1.0}},
       {33, H{333 * 0.001}}, -0.212, "ABCDEF+Arial"},
      {"CIDFontType2 Adobe-Identity with FontFile2",
       dict({{"Subtype", name("CIDFontType2")}, {"BaseFont", name("ABCDEF+Font")},
             {"Encoding", name("Identity-H")},
             {"CIDSystemInfo", dict_obj({{"Registry", str("Adobe")},
                                         {"Ordering", str("Identity")},
                                         {"Supplement", integer(0)}})},
             {"DW", integer(500)}, {"W", arr({integer(3), arr({integer(600)})})}}),
       std::nullopt, ascii_ttf(), true, Kind::Identity, false, false,
       Bytes{0x00, 0x24, 0x00, 0x03, 0x41}, {36, 3},
       // CID 65 is glyph 65, the character 94, not the letter A.
       {{36, "A"}, {3, " "}, {65, "^"}, {1, std::nullopt}},
       {{3, 0.6}, {36, 0.5}, {70000, 0.5}},
       {36, H{500 * 0.001}}, -0.25, "ABCDEF+Font"},
      {"Type0 Identity-H with W and ToUnicode",
       dict({{"Subtype", name("CIDFontType0")}, {"Encoding", name("Identity-H")},
             {"W", arr({integer(1), arr({integer(500), integer(600)}), integer(10), integer(12),
                        integer(700)})},
             {"FontDescriptor", dict_obj({{"Descent", integer(-120)},
                                          {"FontName", name("MyCID")}})}}),
       bytes(kToUnicode), std::nullopt, true, Kind::Identity, false, false,
       Bytes{0x00, 0x01, 0x00, 0x0A, 0x00}, {1, 10},
       {{1, "\u4E00"}, {10, "A"}, {11, std::nullopt}, {0x41, std::nullopt}},
       {{1, 0.5}, {2, 0.6}, {10, 0.7}, {11, 0.7}, {12, 0.7}, {13, 1.0}},
       {2, H{600 * 0.001}}, -0.12, "MyCID"},
      {"Type0 vertical with DW2",
       dict({{"Subtype", name("CIDFontType0")}, {"Encoding", name("Identity-V")},
             {"DW2", arr({integer(900), integer(-800)})},
             {"W", arr({integer(7), arr({integer(-500)})})}}),
       std::nullopt, std::nullopt, true, Kind::Identity, true, false,
       Bytes{0x30, 0x42}, {0x3042},
       {{0x3042, std::nullopt}},
       {{5, -0.8}, {7, -0.5}},
       {7, V{std::nullopt, 900}}, -0.25, "F1"},
      {"Type0 vertical with defaults",
       dict({{"Encoding", name("OneByteIdentityV")}}),
       std::nullopt, std::nullopt, true, Kind::IdentityByte, true, false,
       Bytes{0x30, 0x42}, {0x30, 0x42},
       {},
       {{5, -1.0}},
       {5, V{std::nullopt, 880}}, -0.25, "F1"},
      {"Type3",
       dict({{"Subtype", name("Type3")},
             {"FontMatrix", arr({num(0.01), integer(0), integer(0), num(0.01), integer(0),
                                 integer(0)})},
             {"CharProcs", dict_obj({{"whitesquare", O::ref(5, 0)}})},
             {"Encoding", dict_obj({{"Differences", arr({integer(65), name("whitesquare"),
                                                         name("A")})}})},
             {"FirstChar", integer(65)}, {"Widths", arr({integer(1000), integer(500)})}}),
       std::nullopt, std::nullopt, false, Kind::CMap, false, true,
       bytes("AB"), {65, 66},
       {{65, "\u25A1"}, {66, "A"}, {67, "C"}},
       // Widths are taken as glyph units whatever the font matrix says.
       {{65, 1.0}, {66, 0.5}, {67, 1.0}},
       {66, H{500 * 0.001}}, -0.25, "F1"},
      {"ToUnicode given as a name",
       dict({{"Encoding", name("Identity-H")}, {"ToUnicode", name("Identity-H")}}),
       std::nullopt, std::nullopt, true, Kind::Identity, false, false,
       Bytes{0x4E, 0x00}, {0x4E00},
       {{0x4E00, "\u4E00"}, {0x41, "A"}, {0xD800, std::nullopt}},
       {{0x4E00, 1.0}},
       {0x4E00, H{1000 * 0.001}}, -0.25, "F1"},
      {"encoding with Differences",
       dict({{"Subtype", name("Type1")}, {"BaseFont", name("Times-Roman")},
             {"Encoding", dict_obj({{"BaseEncoding", name("WinAnsiEncoding")},
                                    {"Differences", arr({integer(32), name("space"),
                                                         integer(300), name("x"), integer(65),
                                                         name("A")})}})}}),
       std::nullopt, std::nullopt, false, Kind::CMap, false, true,
       bytes(" !A"), {32, 33, 65},
       {{32, " "}, {33, "x"}, {65, "A"}, {0x93, "\u201C"}},
       // Code 33 is set as x, so it takes the width of x, not of the exclamation mark.
       {{32, 0.25}, {33, 0.5}, {65, 0.722}, {0x93, 0.444}},
       {33, H{500 * 0.001}}, -0.25, "Times-Roman"},
      {"one-byte font whose code map is Identity-H",
       dict({{"Encoding", name("Identity-H")}}),
       std::nullopt, std::nullopt, false, Kind::Identity, false, true,
       bytes("AB"), {0x41, 0x42},
       {{0x41, "A"}, {0x27, "\u2019"}},
       {{0x41, 1.0}},
       {0x41, H{1000 * 0.001}}, -0.25, "F1"},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PDFCIDFont font = build(c);
    EXPECT_EQ(static_cast<Kind>(font.cmap().variant().index()), c.kind);
    EXPECT_EQ(font.is_vertical(), c.vertical);
    EXPECT_EQ(font.cid2unicode() != nullptr, c.one_byte);
    EXPECT_EQ(font.decode(c.input), c.cids);
    for (const auto& [cid, text] : c.texts) EXPECT_EQ(font.to_unichr(cid), text) << cid;
    for (const auto& [cid, width] : c.widths) {
      EXPECT_DOUBLE_EQ(font.char_width(cid), width) << cid;
    }
    EXPECT_EQ(font.char_disp(c.disp.first), c.disp.second);
    EXPECT_DOUBLE_EQ(font.get_descent(), c.descent);
    EXPECT_EQ(font.fontname(), c.fontname);
    EXPECT_EQ(font.hscale(), 0.001);
  }
}

PDFCIDFont simple(PDFDict spec) { return PDFCIDFont::create(spec); }

TEST(CIDFont, WidthFallbackOrder) {
  // Explicit width, then the built-in width of the base font, then the default.
  const PDFCIDFont helvetica = simple(dict({{"BaseFont", name("Helvetica")},
                                            {"FirstChar", integer(65)},
                                            {"Widths", arr({integer(722)})}}));
  EXPECT_DOUBLE_EQ(helvetica.char_width(65), 0.722);
  EXPECT_DOUBLE_EQ(helvetica.char_width(66), 0.667);
  EXPECT_DOUBLE_EQ(helvetica.char_width(0x01), 1.0);
  const PDFCIDFont plain = simple(dict({{"DW", integer(250)}}));
  EXPECT_DOUBLE_EQ(plain.char_width(65), 0.25);
  // No built-in widths for a subset name or another case.
  for (const char* base : {"ABCDEF+Helvetica", "helvetica", "Helvetica "}) {
    EXPECT_DOUBLE_EQ(simple(dict({{"BaseFont", name(base)}})).char_width(65), 1.0) << base;
  }
  EXPECT_DOUBLE_EQ(simple(dict({{"BaseFont", str("Helvetica")}})).char_width(65), 0.667);
  EXPECT_DOUBLE_EQ(simple(dict({{"BaseFont", name("Arial")}})).char_width(65), 0.667);

  // Beyond the one-byte codes: the CID is taken as a character.
  const PDFCIDFont cid = PDFCIDFont::new_with_ttf_and_cid2unicode(
      dict({{"Encoding", name("Identity-H")}, {"BaseFont", name("Helvetica")},
            {"DW", integer(900)}, {"W", arr({integer(300), arr({integer(722)})})}}),
      std::nullopt, std::nullopt, true, std::nullopt, nullptr);
  EXPECT_DOUBLE_EQ(cid.char_width(300), 0.722);
  EXPECT_DOUBLE_EQ(cid.char_width(0x2206), 0.612);
  EXPECT_DOUBLE_EQ(cid.char_width(0x41), 0.667);
  EXPECT_DOUBLE_EQ(cid.char_width(301), 0.9);
  EXPECT_DOUBLE_EQ(cid.char_width(0xD800), 0.9);     // a surrogate is no character
  EXPECT_DOUBLE_EQ(cid.char_width(0x110000), 0.9);   // nor is anything past U+10FFFF
  EXPECT_DOUBLE_EQ(cid.char_width(0xFFFFFFFF), 0.9);
}

TEST(CIDFont, BuiltInWidthsFollowTheEncodingText) {
  struct Case {
    const char* what;
    PDFDict spec;
    std::uint32_t code;
    double width;
  };
  const PDFObject win = name("WinAnsiEncoding");
  const auto diff = [](std::int64_t code, const char* glyph) {
    return dict_obj({{"Differences", arr({integer(code), name(glyph)})}});
  };
  const Case cases[] = {
      {"WinAnsi 0x93 in Helvetica", dict({{"BaseFont", name("Helvetica")}, {"Encoding", win}}),
       0x93, 0.333},
      {"0x27 under StandardEncoding", dict({{"BaseFont", name("Helvetica")}}), 0x27, 0.222},
      {"0x27 under WinAnsiEncoding", dict({{"BaseFont", name("Helvetica")}, {"Encoding", win}}),
       0x27, 0.191},
      {"a ligature keeps the code", dict({{"BaseFont", name("Helvetica")},
                                          {"Encoding", diff(65, "f_i")}}),
       65, 0.667},
      {"a character without a built-in width takes the default",
       dict({{"BaseFont", name("Helvetica")}, {"Encoding", diff(65, "Euro")}}), 65, 1.0},
      {"an explicit width still comes first",
       dict({{"BaseFont", name("Helvetica")}, {"Encoding", win}, {"FirstChar", integer(0x93)},
             {"Widths", arr({integer(400)})}}),
       0x93, 0.4},
      {"Symbol keeps the code",
       dict({{"BaseFont", name("Symbol")}, {"Encoding", diff(40, "plus")}}), 40, 0.333},
      {"Symbol's own encoding", dict({{"BaseFont", name("Symbol")}}), 0x27, 1.0},
      {"ZapfDingbats keeps the code", dict({{"BaseFont", name("ZapfDingbats")}}), 0x27,
       get_font_metrics("ZapfDingbats")->widths.at(0x27) * 0.001},
      {"an Encoding of another kind reads as none", dict({{"BaseFont", name("Helvetica")},
                                                          {"Encoding", integer(3)}}),
       0x27, 0.222},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(simple(c.spec).char_width(c.code), c.width) << c.what;
  }
  // A Type0 font has no one-byte map, so its CIDs are characters.
  const PDFCIDFont type0 = PDFCIDFont::new_with_ttf_and_cid2unicode(
      dict({{"BaseFont", name("Helvetica")}, {"Encoding", name("Identity-H")}}), std::nullopt,
      std::nullopt, true, std::nullopt, nullptr);
  EXPECT_DOUBLE_EQ(type0.char_width(0x27), 0.191);
}

// Every one-byte code, resolved once at construction, agrees with the rule applied at the call.
TEST(CIDFont, OneByteWidthsMatchTheRule) {
  const PDFDict specs[] = {
      dict({{"BaseFont", name("Helvetica")}, {"Encoding", name("WinAnsiEncoding")},
            {"FirstChar", integer(60)}, {"Widths", arr({integer(1), O::null(), integer(3)})}}),
      dict({{"BaseFont", name("Times-Bold")}, {"Encoding", name("MacRomanEncoding")}}),
      dict({{"BaseFont", name("Symbol")}, {"DW", integer(123)}}),
      dict({{"BaseFont", name("Courier")}, {"Encoding", stream_obj({})}}),
      dict({{"FirstChar", integer(250)}, {"Widths", arr({integer(5), integer(6), integer(7),
                                                         integer(8), integer(9), integer(10),
                                                         integer(11)})}}),
  };
  for (const PDFDict& spec : specs) {
    const PDFCIDFont font = simple(spec);
    const FontMetrics* metrics = font.basefont() ? get_font_metrics(*font.basefont()) : nullptr;
    const bool symbolic = font.basefont() == "Symbol" || font.basefont() == "ZapfDingbats";
    for (std::uint32_t code = 0; code < 300; ++code) {
      double expect = font.default_width() * 0.001;
      std::uint32_t key = code;
      if (code < 256 && font.cid2unicode() && !symbolic) {
        auto it = font.cid2unicode()->find(static_cast<std::uint8_t>(code));
        if (it != font.cid2unicode()->end()) {
          const std::string& t = it->second;
          std::size_t end = 0;
          const std::int32_t cp = t.empty() ? -1 : decode_utf8_at(t, end);
          if (cp >= 0 && end == t.size()) key = static_cast<std::uint32_t>(cp);
        }
      }
      if (metrics && metrics->widths.contains(key)) expect = metrics->widths.at(key) * 0.001;
      if (auto it = font.widths().find(code); it != font.widths().end() && it->second) {
        expect = *it->second * 0.001;
      }
      ASSERT_EQ(font.char_width(code), expect) << code;
      ASSERT_EQ(font.char_disp(code), CharDisp(CharDisp::Horizontal{expect})) << code;
    }
  }
}

TEST(CIDFont, TextFallbackOrder) {
  const std::string tounicode =
      "1 beginbfchar\n<41> <005A>\nendbfchar\n1 beginbfchar\n<012C> <0051>\nendbfchar\n";
  const PDFCIDFont font = PDFCIDFont::create(dict({}), as_bytes(tounicode));
  EXPECT_EQ(font.to_unichr(0x41), "Z");           // the Unicode map first
  EXPECT_EQ(font.to_unichr(0x42), "B");           // then the one-byte map
  EXPECT_EQ(font.to_unichr(300), "Q");
  EXPECT_EQ(font.to_unichr(301), std::nullopt);   // above 255 the one-byte map is not asked
  EXPECT_EQ(font.to_unichr(0x41 + 256), std::nullopt);
  EXPECT_EQ(font.to_unichr(0x80), std::nullopt);  // not in StandardEncoding

  const PDFCIDFont type0 = PDFCIDFont::new_with_ttf_and_cid2unicode(
      dict({{"Encoding", name("Identity-H")}}), std::nullopt, std::nullopt, true, std::nullopt,
      nullptr);
  EXPECT_FALSE(type0.unicode_map().has_value());
  EXPECT_EQ(type0.to_unichr(0x41), std::nullopt);
}

TEST(CIDFont, UnicodeMapSources) {
  // A predefined Japanese CMap makes each CID its two-byte code, which the built-in Japanese map
  // is keyed by.
  const PDFDict japan1 = dict({{"Encoding", name("90ms-RKSJ-H")},
                               {"CIDSystemInfo", dict_obj({{"Registry", str(" Adobe ")},
                                                           {"Ordering", str(" Japan1 ")}})}});
  const auto type0 = [](const PDFDict& spec, std::optional<ByteView> tounicode,
                        std::optional<ByteView> ttf) {
    return PDFCIDFont::new_with_ttf_and_cid2unicode(spec, tounicode, ttf, true, std::nullopt,
                                                    nullptr);
  };
  // No ToUnicode: the built-in Japanese map.
  EXPECT_EQ(type0(japan1, std::nullopt, std::nullopt).to_unichr(0x2422), "\u3042");
  // A ToUnicode stream that maps nothing, or is empty, leaves the later sources to decide.
  const std::string nothing = "/CIDInit begin 1 begincodespacerange <00> <FF> endcodespacerange";
  EXPECT_EQ(type0(japan1, as_bytes(nothing), std::nullopt).to_unichr(0x2422), "\u3042");
  EXPECT_EQ(type0(japan1, ByteView(), std::nullopt).to_unichr(0x2422), "\u3042");
  PDFDict named = japan1;
  named.insert_or_assign("ToUnicode", name("Identity-H"));
  EXPECT_EQ(type0(named, as_bytes(nothing), std::nullopt).to_unichr(0x2422), "\u2422");
  // A ToUnicode stream that maps something wins over everything else.
  EXPECT_EQ(type0(named, as_bytes(kToUnicode), std::nullopt).to_unichr(0x2422), std::nullopt);
  EXPECT_EQ(type0(named, as_bytes(kToUnicode), std::nullopt).to_unichr(1), "\u4E00");

  const Bytes ttf = ascii_ttf();
  const auto with_coding = [](const char* registry, const char* ordering) {
    return dict({{"Encoding", name("Identity-H")},
                 {"CIDSystemInfo", dict_obj({{"Registry", str(registry)},
                                             {"Ordering", str(ordering)}})}});
  };
  EXPECT_EQ(type0(with_coding("Adobe", "UCS"), std::nullopt, ttf).to_unichr(36), "A");
  EXPECT_EQ(type0(with_coding("Adobe", "Identity"), as_bytes(kToUnicode), ttf).to_unichr(36),
            std::nullopt);
  // The TrueType program is read only for those two codings: the CIDs of a CJK collection read
  // through the collection's own map (CID 36 is "C" in each, where the program's cmap says "A").
  EXPECT_EQ(type0(with_coding("Adobe", "GB1"), std::nullopt, ttf).to_unichr(36), "C");
  EXPECT_EQ(type0(with_coding("Adobe", "Japan1"), std::nullopt, ttf).to_unichr(36), "C");
  EXPECT_EQ(type0(with_coding("Other", "GB1"), std::nullopt, ttf).to_unichr(36), std::nullopt);
  // A program the reader refuses leaves the font without a map, Japanese or otherwise.
  const Bytes broken(20, 0);
  const PDFCIDFont refused = type0(with_coding("Adobe", "Identity"), std::nullopt, broken);
  EXPECT_FALSE(refused.unicode_map().has_value());
  // A program without usable glyphs still gives its (empty) map.
  const Bytes empty_cmap = make_font({format4({{0xFFFF, 0xFFFF, 1, {}}})}, {{3, 1, 0}});
  EXPECT_TRUE(type0(with_coding("Adobe", "Identity"), std::nullopt, empty_cmap)
                  .unicode_map()
                  .has_value());
}

TEST(CIDFont, CollectionCidsReadThroughTheCollectionsMap) {
  const auto font = [](const char* encoding, const char* registry, const char* ordering) {
    return PDFCIDFont::new_with_ttf_and_cid2unicode(
        dict({{"Encoding", name(encoding)},
              {"CIDSystemInfo", dict_obj({{"Registry", str(registry)},
                                          {"Ordering", str(ordering)}})}}),
        std::nullopt, std::nullopt, true, std::nullopt, nullptr);
  };
  struct Case {
    const char* ordering;
    std::uint32_t cid;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"Japan1", 1, " "},
      {"Japan1", 843, "\u3042"},     // HIRAGANA LETTER A
      {"Japan1", 1125, "\u4E9C"},
      {"Japan1", 0x2422, "\u3065"},  // a CID, not the JIS code of U+3042
      {"Japan1", 1133, "\u9022"},    // a variant glyph reads as its ideograph alone
      {"GB1", 4559, "\u4E2D"},
      {"CNS1", 595, "\u4E00"},
      {"Korea1", 1086, "\uAC00"},
      {"Korea1", 8207, "(("},         // a text of several characters
      {"Japan1", 0, std::nullopt},    // .notdef
      {"GB1", 1'000'000, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(font("Identity-H", "Adobe", c.ordering).to_unichr(c.cid), c.text)
        << c.ordering << ' ' << c.cid;
  }
  EXPECT_EQ(font("Identity-V", "Adobe", "GB1").to_unichr(4559), "\u4E2D");
  // Other registries and orderings have no such map.
  EXPECT_EQ(font("Identity-H", "Adobe", "Japan2").to_unichr(843), std::nullopt);
  EXPECT_EQ(font("Identity-H", "Other", "Japan1").to_unichr(843), std::nullopt);
  // A predefined CJK CMap makes each CID its code, which the collection's map does not read.
  EXPECT_EQ(font("GBK-EUC-H", "Adobe", "GB1").to_unichr(4559), std::nullopt);
  // ToUnicode still wins.
  const PDFCIDFont with_tounicode = PDFCIDFont::new_with_ttf_and_cid2unicode(
      dict({{"Encoding", name("Identity-H")},
            {"CIDSystemInfo", dict_obj({{"Registry", str("Adobe")}, {"Ordering", str("GB1")}})}}),
      as_bytes(kToUnicode), std::nullopt, true, std::nullopt, nullptr);
  EXPECT_EQ(with_tounicode.to_unichr(1), "\u4E00");
  EXPECT_EQ(with_tounicode.to_unichr(4559), std::nullopt);
}

TEST(CIDFont, UnicodeCMapCodesAreTheText) {
  const auto font = [](PDFObject encoding, std::optional<std::string> tounicode = std::nullopt,
                       std::optional<std::string> cmap_data = std::nullopt) {
    const PDFDict spec = dict({{"Encoding", std::move(encoding)},
                               {"CIDSystemInfo", dict_obj({{"Registry", str("Adobe")},
                                                           {"Ordering", str("Japan1")}})}});
    FontInputs inputs;
    if (tounicode) inputs.tounicode = as_bytes(*tounicode);
    if (cmap_data) inputs.cmap = as_bytes(*cmap_data);
    return PDFCIDFont::build(spec, inputs, true, std::nullopt, nullptr);
  };
  const auto text = [](const PDFCIDFont& f, const Bytes& codes) {
    std::string out;
    for (std::uint32_t cid : f.decode(codes)) out += f.to_unichr(cid).value_or("?");
    return out;
  };
  const Bytes hiragana_a_ka{0x30, 0x42, 0x30, 0x4B};
  // Without ToUnicode the codes of a Unicode CMap are the characters, not keys of the Japanese
  // map (which would read 0x2422 as U+3042).
  EXPECT_EQ(text(font(name("UniJIS-UCS2-H")), hiragana_a_ka), "\u3042\u304B");
  EXPECT_EQ(text(font(name("UniJIS-UCS2-H")), Bytes{0x24, 0x22}), "\u2422");
  EXPECT_EQ(text(font(name("UniGB-UTF16-V")), Bytes{0x4E, 0x2D, 0x65, 0x87}), "\u4E2D\u6587");
  // A surrogate half of a UTF-16 pair is no character on its own.
  EXPECT_EQ(text(font(name("UniGB-UTF16-H")), Bytes{0xD8, 0x40, 0xDC, 0x0B}), "??");
  // A stream named by a Unicode CMap whose content is not read decodes the same way.
  EXPECT_EQ(text(font(stream_obj({{"CMapName", name("UniJIS-UCS2-H")}})), hiragana_a_ka),
            "\u3042\u304B");
  // ToUnicode still wins where it maps something.
  const std::string tounicode =
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "1 beginbfchar\n<3042> <0061>\nendbfchar\n";
  EXPECT_EQ(text(font(name("UniJIS-UCS2-H"), tounicode), hiragana_a_ka), "a?");
  // A listed non-Unicode map keeps the Japanese map; an embedded map whose codes select CIDs of
  // the collection reads them through the collection's map (CID 100 of Adobe-Japan1 is "~", not
  // the code's own character and not "d").
  EXPECT_EQ(text(font(name("90ms-RKSJ-H")), Bytes{0x24, 0x22}), "\u3042");
  const std::string embedded =
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "1 begincidchar\n<3042> 100\nendcidchar\n";
  EXPECT_EQ(text(font(stream_obj({{"CMapName", name("UniJIS-UCS2-H")}}), std::nullopt,
                      embedded),
                 Bytes{0x30, 0x42}),
            "~");
}

TEST(CIDFont, OneByteMapAndOverride) {
  auto override_map = std::make_shared<const EncodingMap>(EncodingMap{{0x41, "\u00C5"}});
  const PDFDict spec = dict({{"Encoding", name("WinAnsiEncoding")}});
  const PDFCIDFont simple_font = PDFCIDFont::new_with_ttf_and_cid2unicode(
      spec, std::nullopt, std::nullopt, false, std::nullopt, override_map);
  EXPECT_EQ(simple_font.cid2unicode(), override_map);
  EXPECT_EQ(simple_font.to_unichr(0x41), "\u00C5");
  EXPECT_EQ(simple_font.to_unichr(0x42), std::nullopt);

  const PDFCIDFont type0 = PDFCIDFont::new_with_ttf_and_cid2unicode(
      spec, std::nullopt, std::nullopt, true, std::nullopt, override_map);
  EXPECT_EQ(type0.cid2unicode(), nullptr);
  EXPECT_EQ(override_map.use_count(), 2);  // the test and the simple font

  // A simple font's Encoding of another kind (here a stream) reads as a missing one: the font
  // keeps its one-byte map instead of losing all its text.
  const PDFCIDFont stream_encoding =
      simple(dict({{"Encoding", stream_obj({{"CMapName", name("Identity-H")}})}}));
  ASSERT_NE(stream_encoding.cid2unicode(), nullptr);
  EXPECT_EQ(stream_encoding.decode(Bytes{0x00, 0x41, 0x00}),
            (std::vector<std::uint32_t>{0x00, 0x41, 0x00}));
  EXPECT_EQ(stream_encoding.to_unichr(0x41), "A");

  // A copy shares the one-byte map and reads its text.
  std::optional<PDFCIDFont> original = simple(spec);
  const PDFCIDFont copy = *original;
  original.reset();
  EXPECT_EQ(copy.to_unichr(0x93), "\u201C");
}

TEST(CIDFont, Names) {
  const auto fontname = [](const PDFDict& spec, std::optional<std::string> fallback) {
    const PDFCIDFont font = PDFCIDFont::new_with_ttf_and_cid2unicode(
        spec, std::nullopt, std::nullopt, false, std::move(fallback), nullptr);
    return font.fontname() ? std::optional<std::string>(*font.fontname()) : std::nullopt;
  };
  EXPECT_EQ(fontname({}, "F1"), "F1");
  EXPECT_EQ(fontname({}, std::nullopt), std::nullopt);
  EXPECT_EQ(fontname(dict({{"BaseFont", name("Base")}}), "F1"), "Base");
  EXPECT_EQ(fontname(dict({{"BaseFont", str("B\xC3\xA4se")}}), "F1"), "B\u00E4se");
  EXPECT_EQ(fontname(dict({{"BaseFont", str("B\xE4se")}}), "F1"), "F1");
  EXPECT_EQ(fontname(dict({{"BaseFont", name("Base")},
                           {"FontDescriptor", dict_obj({{"FontName", name("Desc")}})}}),
                     "F1"),
            "Desc");
  EXPECT_EQ(fontname(dict({{"BaseFont", name("Base")}, {"FontDescriptor", O::ref(3, 0)}}), "F1"),
            "Base");
  EXPECT_EQ(fontname(dict({{"FontDescriptor", dict_obj({{"FontName", integer(3)}})}}), "F1"),
            "F1");

  const PDFCIDFont font = simple(dict({{"BaseFont", name("Base")}}));
  EXPECT_EQ(font.basefont(), "Base");
}

TEST(CIDFont, HugeWidthRange) {
  const PDFCIDFont font = PDFCIDFont::new_with_ttf_and_cid2unicode(
      dict({{"Encoding", name("Identity-H")},
            {"W", arr({integer(0), integer(4294967295), integer(500)})}}),
      std::nullopt, std::nullopt, true, std::nullopt, nullptr);
  EXPECT_EQ(font.widths().size(), 65'536u);
  EXPECT_DOUBLE_EQ(font.char_width(65'535), 0.5);
  EXPECT_DOUBLE_EQ(font.char_width(70'000), 1.0);
}

TEST(CIDFont, DecodeIntoReusesTheBuffer) {
  const PDFCIDFont font = PDFCIDFont::new_with_ttf_and_cid2unicode(
      dict({{"Encoding", name("UniJIS-UCS2-H")}}), std::nullopt, std::nullopt, true,
      std::nullopt, nullptr);
  std::vector<std::uint32_t> out = {9, 9, 9, 9};
  font.decode_into(Bytes{0x30, 0x42, 0x30}, out);
  EXPECT_EQ(out, std::vector<std::uint32_t>{0x3042});
  font.decode_into(Bytes{}, out);
  EXPECT_TRUE(out.empty());
}

// The per-glyph questions of text rendering make no heap allocation: widths and displacements
// are table lookups, and one character of text fits the string's own buffer.
TEST(CIDFont, GlyphQuestionsDoNotAllocate) {
  const PDFCIDFont simple_font = simple(dict({{"BaseFont", name("Helvetica")},
                                              {"Encoding", name("WinAnsiEncoding")}}));
  const PDFCIDFont cid_font = PDFCIDFont::new_with_ttf_and_cid2unicode(
      dict({{"Encoding", name("Identity-V")},
            {"W", arr({integer(1), arr({integer(500), integer(600)})})}}),
      as_bytes(kToUnicode), std::nullopt, true, std::nullopt, nullptr);
  // Read as pairs by the second font, the last four bytes are CIDs 1 and 10.
  const Bytes text = bytes(std::string_view("\x93Hello, world!\x00\x01\x00\x0A", 18));
  std::vector<std::uint32_t> cids;
  cids.reserve(64);
  double sum = 0;
  std::size_t chars = 0;
  const std::size_t before = allocations();
  for (const PDFCIDFont* font : {&simple_font, &cid_font}) {
    for (int round = 0; round < 100; ++round) {
      font->decode_into(text, cids);
      for (std::uint32_t cid : cids) {
        sum += font->char_width(cid) + font->char_width(cid + 70'000);
        const CharDisp disp = font->char_disp(cid);
        if (const auto* v = disp.vertical_if()) sum += v->vy;
        if (auto t = font->to_unichr(cid)) chars += t->size();
      }
    }
  }
  EXPECT_EQ(allocations(), before);
  EXPECT_GT(sum, 0);
  EXPECT_EQ(chars, 100u * (3 + 13 + 3 + 1));  // the WinAnsi text, then U+4E00 and A
}

// Page workers share one font: every thread reads what a single thread reads.
TEST(CIDFont, SharedBetweenThreads) {
  const auto font = std::make_shared<const PDFCIDFont>(simple(dict(
      {{"BaseFont", name("Times-Roman")}, {"Encoding", name("WinAnsiEncoding")}})));
  struct Answers {
    std::vector<Text> texts;
    std::vector<double> widths;
    std::vector<std::uint32_t> cids;
    bool operator==(const Answers&) const = default;
  };
  const auto answers = [&font] {
    Answers out;
    for (std::uint32_t cid = 0; cid < 512; ++cid) {
      out.texts.push_back(font->to_unichr(cid));
      out.widths.push_back(font->char_width(cid));
      for (std::uint32_t c : font->decode(Bytes{static_cast<std::uint8_t>(cid)})) {
        out.cids.push_back(c);
      }
    }
    return out;
  };
  const Answers expect = answers();
  std::vector<Answers> seen(8);
  std::vector<std::thread> threads;
  for (Answers& a : seen) threads.emplace_back([&a, &answers] { a = answers(); });
  for (std::thread& t : threads) t.join();
  for (const Answers& a : seen) EXPECT_TRUE(a == expect);
}

TEST(MockFont, WidthsAndText) {
  const MockPdfFont plain({}, {}, 500);
  EXPECT_DOUBLE_EQ(plain.char_width(0), 0.5);
  EXPECT_DOUBLE_EQ(plain.char_width(4294967295u), 0.5);
  EXPECT_EQ(plain.to_unichr(7), "7");
  EXPECT_EQ(plain.to_unichr(65), "65");
  EXPECT_EQ(plain.to_unichr(4294967295u), "4294967295");

  const MockPdfFont font(dict({{"FontName", name("Mock")}, {"Descent", integer(-100)}}),
                         FontWidths{{1, 250.0}, {2, std::nullopt}}, 1000);
  EXPECT_DOUBLE_EQ(font.char_width(1), 0.25);
  EXPECT_DOUBLE_EQ(font.char_width(2), 1.0);  // an entry without a width
  EXPECT_EQ(font.char_disp(1), CharDisp(CharDisp::Horizontal{0.25}));
  EXPECT_EQ(font.fontname(), "Mock");
  EXPECT_DOUBLE_EQ(font.get_descent(), -0.1);
  EXPECT_FALSE(font.is_vertical());

  // Through the interface, as the Python class holds it.
  const std::unique_ptr<PDFFont> base = std::make_unique<MockPdfFont>(font);
  EXPECT_DOUBLE_EQ(base->char_width(1), 0.25);
  EXPECT_EQ(base->to_unichr(12), "12");
  EXPECT_EQ(base->hscale(), 0.001);
}

}  // namespace
}  // namespace veltrin
