// Readers of single font-dictionary entries: code map, CID coding, one-byte map, widths,
// default widths, displacements, descent and names.
#include "core/font/font_spec.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/font/encoding_object.hpp"
#include "font_dicts.hpp"

namespace veltrin {
namespace {

using namespace veltrin::testing;

// The order must match the alternatives of DynCMap's variant, since kind_of casts the variant
// index straight to Kind.
enum class Kind { CMap, Identity, IdentityByte };

Kind kind_of(const DynCMap& cmap) { return static_cast<Kind>(cmap.variant().index()); }

TEST(FontSpec, CodeMapFromEncoding) {
  // name is checked only for Kind::CMap; cids are the CIDs that decoding input is expected to
  // yield.
  struct Case {
    const char* what;
    PDFDict spec;
    Kind kind;
    bool vertical;
    std::optional<std::string_view> name;
    Bytes input;
    std::vector<std::uint32_t> cids;
  };
  // Identity maps read two bytes per CID, so ab decodes as 0x4142, while one-byte maps give 0x41
  // and 0x42.
  const Bytes ab{0x41, 0x42};
  const Bytes jis{0x30, 0x42};
  // Identity-H on three bytes yields only 0x41, the odd trailing byte giving no CID. A stream is
  // named only by its CMapName entry, never by its data. A string name counts only when it is
  // valid UTF-8. Dictionaries, references and a missing entry give a CMap that decodes nothing.
  const Case cases[] = {
      {"no Encoding", {}, Kind::CMap, false, std::nullopt, ab, {}},
      {"Identity-H", dict({{"Encoding", name("Identity-H")}}), Kind::Identity, false, {},
       {0x00, 0x41, 0x00}, {0x41}},
      {"Identity-V", dict({{"Encoding", name("Identity-V")}}), Kind::Identity, true, {}, ab,
       {0x4142}},
      {"DLIdent-V", dict({{"Encoding", name("DLIdent-V")}}), Kind::Identity, true, {}, ab,
       {0x4142}},
      {"OneByteIdentityH", dict({{"Encoding", name("OneByteIdentityH")}}), Kind::IdentityByte,
       false, {}, ab, {0x41, 0x42}},
      {"OneByteIdentityV", dict({{"Encoding", name("OneByteIdentityV")}}), Kind::IdentityByte,
       true, {}, ab, {0x41, 0x42}},
      {"listed two-byte map", dict({{"Encoding", name("UniJIS-UCS2-H")}}), Kind::CMap, false,
       "UniJIS-UCS2-H", jis, {0x3042}},
      {"unlisted predefined map decodes nothing", dict({{"Encoding", name("90msp-RKSJ-H")}}),
       Kind::CMap, false, "90msp-RKSJ-H", jis, {}},
      {"base encoding name", dict({{"Encoding", name("WinAnsiEncoding")}}), Kind::CMap, false,
       "WinAnsiEncoding", ab, {}},
      {"stream named by CMapName", dict({{"Encoding", stream_obj({{"CMapName",
                                                                   name("UniJIS-UCS2-V")}})}}),
       Kind::CMap, true, "UniJIS-UCS2-V", jis, {0x3042}},
      {"stream named by a UTF-8 string",
       dict({{"Encoding", stream_obj({{"CMapName", str("Identity-H")}})}}), Kind::Identity,
       false, {}, jis, {0x3042}},
      {"stream named by a string that is not UTF-8",
       dict({{"Encoding", stream_obj({{"CMapName", str("Identity-H\xFF")}})}}), Kind::CMap,
       false, std::nullopt, jis, {}},
      {"stream data is not read",
       dict({{"Encoding", stream_obj({}, "/CMapName /Identity-H def 1 begincidrange")}}),
       Kind::CMap, false, std::nullopt, jis, {}},
      {"dictionary", dict({{"Encoding", dict_obj({{"BaseEncoding", name("Identity-H")}})}}),
       Kind::CMap, false, std::nullopt, jis, {}},
      {"reference", dict({{"Encoding", O::ref(3, 0)}}), Kind::CMap, false, std::nullopt, jis,
       {}},
  };
  for (const Case& c : cases) {
    const DynCMap cmap = get_cmap_from_spec(c.spec);
    EXPECT_EQ(kind_of(cmap), c.kind) << c.what;
    EXPECT_EQ(cmap.is_vertical(), c.vertical) << c.what;
    // cmap_if() is only dereferenced for the CMap alternative, where it holds the map whose name
    // is compared.
    if (c.kind == Kind::CMap) {
      EXPECT_EQ(cmap.cmap_if()->name(), c.name) << c.what;
    }
    EXPECT_EQ(cmap.decode(c.input).collect(), c.cids) << c.what;
  }
}

// The result joins Registry and Ordering with a hyphen after trimming white space, turns bad UTF-8
// into U+FFFD and ignores Supplement. A name object, a missing Ordering, a reference or no entry
// gives nullopt.
TEST(FontSpec, CidCoding) {
  struct Case {
    const char* what;
    PDFDict spec;
    std::optional<std::string> expect;
  };
  const Case cases[] = {
      {"strings", dict({{"CIDSystemInfo", dict_obj({{"Registry", str("Adobe")},
                                                    {"Ordering", str("Identity")},
                                                    {"Supplement", integer(0)}})}}),
       "Adobe-Identity"},
      {"white space trimmed", dict({{"CIDSystemInfo", dict_obj({{"Registry", str(" Adobe\t")},
                                                                {"Ordering", str("\nJapan1 ")}})}}),
       "Adobe-Japan1"},
      {"bad UTF-8 replaced", dict({{"CIDSystemInfo", dict_obj({{"Registry", str("A\xFF")},
                                                               {"Ordering", str("B")}})}}),
       "A\uFFFD-B"},
      {"a name is not a string", dict({{"CIDSystemInfo", dict_obj({{"Registry", name("Adobe")},
                                                                   {"Ordering", str("UCS")}})}}),
       std::nullopt},
      {"Ordering missing", dict({{"CIDSystemInfo", dict_obj({{"Registry", str("Adobe")}})}}),
       std::nullopt},
      {"a reference", dict({{"CIDSystemInfo", O::ref(5, 0)}}), std::nullopt},
      {"missing", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(get_cidcoding(c.spec), c.expect) << c.what;
}

TEST(FontSpec, OneByteMap) {
  const EncodingMap standard = EncodingDB::get_encoding("StandardEncoding");
  const EncodingMap win = EncodingDB::get_encoding("WinAnsiEncoding");

  // A missing Encoding gives the standard map, just as a CMap name does below.
  auto missing = build_cid2unicode({});
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, standard);
  auto named = build_cid2unicode(dict({{"Encoding", name("WinAnsiEncoding")}}));
  ASSERT_TRUE(named);
  EXPECT_EQ(*named, win);
  // A CMap name selects the standard column.
  auto cmap_name = build_cid2unicode(dict({{"Encoding", name("Identity-H")}}));
  ASSERT_TRUE(cmap_name);
  EXPECT_EQ(*cmap_name, standard);

  // parse_differences drops 300, so "x" follows "space" at 33; the WinAnsi base keeps 0x93.
  auto diff = build_cid2unicode(dict(
      {{"Encoding", dict_obj({{"BaseEncoding", name("WinAnsiEncoding")},
                              {"Differences", arr({integer(32), name("space"), integer(300),
                                                   name("x"), integer(65), name("A")})}})}}));
  ASSERT_TRUE(diff);
  EXPECT_EQ(diff->at(33), "x");
  EXPECT_EQ(diff->at(0x93), "\u201C");
  // Without a BaseEncoding the base is standard: 0x27 is overwritten to an apostrophe, while 0x60
  // keeps the standard left quote.
  auto no_base = build_cid2unicode(
      dict({{"Encoding", dict_obj({{"Differences", arr({integer(0x27), name("quotesingle")})}})}}));
  ASSERT_TRUE(no_base);
  EXPECT_EQ(no_base->at(0x27), "'");
  EXPECT_EQ(no_base->at(0x60), "\u2018");

  // Any other kind of Encoding reads as a missing one.
  for (const PDFObject& other : {O::ref(4, 0), integer(1), stream_obj({}), arr({})}) {
    auto map = build_cid2unicode(dict({{"Encoding", other}}));
    ASSERT_TRUE(map) << other.type_name();
    EXPECT_EQ(*map, standard) << other.type_name();
  }
}

TEST(FontSpec, Differences) {
  // Only integers from 0 to 255 start a run; 300, -1, 256, the real 66.0, the string and the
  // reference are dropped. A trailing code such as 255 is kept even with no names after it.
  const auto entries = parse_differences({integer(32), name("space"), integer(300), name("x"),
                                          integer(65), name("A"), num(66.0), integer(-1),
                                          integer(255), integer(256), str("s"), O::ref(1, 0)});
  const std::vector<DiffEntry> expect = {DiffEntry::code(32), DiffEntry::name("space"),
                                         DiffEntry::name("x"), DiffEntry::code(65),
                                         DiffEntry::name("A"), DiffEntry::code(255)};
  EXPECT_EQ(entries, expect);
}

TEST(FontSpec, Names) {
  // A name passes through; a string must be valid UTF-8, so Latin-1 bytes and an encoded surrogate
  // fail, while the empty string gives an empty name.
  EXPECT_EQ(obj_to_name(name("Helvetica")), "Helvetica");
  EXPECT_EQ(obj_to_name(str("Caf\xC3\xA9")), "Caf\u00E9");
  EXPECT_EQ(obj_to_name(str("Caf\xE9")), std::nullopt);
  EXPECT_EQ(obj_to_name(str("\xED\xA0\x80")), std::nullopt);  // a surrogate
  EXPECT_EQ(obj_to_name(str("")), "");
  EXPECT_EQ(obj_to_name(integer(1)), std::nullopt);
  EXPECT_EQ(obj_to_name(O::ref(1, 0)), std::nullopt);
}

TEST(FontSpec, Widths) {
  using Map = std::map<std::uint32_t, double>;
  // Turns FontWidths into an ordered map and flags any CID whose width is empty.
  const auto sorted = [](const FontWidths& widths) {
    Map out;
    for (const auto& [cid, w] : widths) {
      EXPECT_TRUE(w.has_value()) << cid;
      out.emplace(cid, w.value_or(-1));
    }
    return out;
  };
  // The name at index 1 is skipped, but it still takes up a position, so 333.5 lands two codes
  // after the first.
  const PDFObject widths = arr({integer(250), name("x"), num(333.5)});
  struct Case {
    const char* what;
    PDFDict spec;
    Map expect;
  };
  // FirstChar must be an integer, otherwise the start is 0. A FirstChar of -1 wraps to 4294967295,
  // and two steps on wraps to 1. W wins only when it stores a width; [5 6] is incomplete, so
  // Widths is read. A non-array W or Widths gives no widths.
  const Case cases[] = {
      {"Widths from FirstChar", dict({{"FirstChar", integer(32)}, {"Widths", widths}}),
       {{32, 250}, {34, 333.5}}},
      {"FirstChar missing", dict({{"Widths", widths}}), {{0, 250}, {2, 333.5}}},
      {"FirstChar real", dict({{"FirstChar", num(32)}, {"Widths", widths}}),
       {{0, 250}, {2, 333.5}}},
      {"FirstChar wraps", dict({{"FirstChar", integer(-1)}, {"Widths", widths}}),
       {{4294967295u, 250}, {1, 333.5}}},
      {"W wins", dict({{"W", arr({integer(1), arr({integer(500)})})}, {"Widths", widths}}),
       {{1, 500}}},
      {"an empty W lets Widths be read", dict({{"W", arr({})}, {"Widths", widths}}),
       {{0, 250}, {2, 333.5}}},
      {"a W that stores nothing lets Widths be read",
       dict({{"W", arr({integer(5), integer(6)})}, {"Widths", widths}}), {{0, 250}, {2, 333.5}}},
      {"W not an array", dict({{"W", O::ref(1, 0)}}), {}},
      {"Widths not an array", dict({{"Widths", O::ref(1, 0)}}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(sorted(parse_widths(c.spec)), c.expect) << c.what;
}

TEST(FontSpec, DefaultsAndDescent) {
  struct Case {
    const char* what;
    PDFDict spec;
    bool vertical;
    double width;
    double vy;
  };
  // Horizontally, DW or 1000 is the default width and DW2 is ignored. Vertically, DW is ignored:
  // the width is DW2's second number or -1000, and vy is its first or 880. Both DW2 numbers must
  // be valid, and extra elements are unused.
  const Case cases[] = {
      {"horizontal, nothing", {}, false, 1000, 0},
      {"DW", dict({{"DW", integer(250)}}), false, 250, 0},
      {"DW real", dict({{"DW", num(250.5)}}), false, 250.5, 0},
      {"DW mistyped", dict({{"DW", name("x")}}), false, 1000, 0},
      {"DW2 is not read horizontally", dict({{"DW2", arr({integer(900), integer(-800)})}}), false,
       1000, 0},
      {"vertical, nothing", dict({{"DW", integer(250)}}), true, -1000, 880},
      {"DW2", dict({{"DW2", arr({integer(900), integer(-800)})}}), true, -800, 900},
      {"DW2 of one element", dict({{"DW2", arr({integer(900)})}}), true, -1000, 880},
      {"DW2 elements mistyped", dict({{"DW2", arr({name("a"), name("b"), integer(3)})}}), true,
       -1000, 880},
      {"DW2 longer", dict({{"DW2", arr({num(1.5), num(2.5), integer(3)})}}), true, 2.5, 1.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_default_width(c.spec, c.vertical), c.width) << c.what;
    const VerticalDisps disps = parse_vertical_disps(c.spec, c.vertical);
    // No spec here has W2, so no per-CID displacements are expected.
    EXPECT_TRUE(disps.disps.empty()) << c.what;
    EXPECT_EQ(disps.default_disp, (CharDisp::Vertical{std::nullopt, c.vy})) << c.what;
  }

  struct DescentCase {
    const char* what;
    PDFDict spec;
    double descent;
  };
  // Descent is divided by 1000, so -212 becomes -0.212. Any missing or mistyped Descent, a
  // descriptor still held as a reference, or no descriptor at all gives -0.25.
  const DescentCase descents[] = {
      {"Descent", dict({{"FontDescriptor", dict_obj({{"Descent", integer(-212)}})}}), -0.212},
      {"Descent real", dict({{"FontDescriptor", dict_obj({{"Descent", num(-212.5)}})}}),
       -0.2125},
      {"no Descent", dict({{"FontDescriptor", dict_obj({})}}), -0.25},
      {"Descent mistyped", dict({{"FontDescriptor", dict_obj({{"Descent", str("-2")}})}}), -0.25},
      {"descriptor still a reference", dict({{"FontDescriptor", O::ref(7, 0)}}), -0.25},
      {"no descriptor", {}, -0.25},
  };
  for (const DescentCase& c : descents) {
    EXPECT_DOUBLE_EQ(get_descent_from_descriptor(c.spec), c.descent) << c.what;
  }
}

}  // namespace
}  // namespace veltrin
