// A one-byte font's base encoding when its Encoding gives none: the built-in encoding of its
// embedded program, or of the standard Symbol and ZapfDingbats fonts, with the Differences on top.
#include <gtest/gtest.h>

#include <memory>

#include "core/font/cid_font.hpp"
#include "core/font/font_spec.hpp"
#include "core/font/symbol_encoding.hpp"
#include "font_dicts.hpp"

namespace veltrin {
namespace {

using namespace veltrin::testing;

// Stands in for the built-in encoding read from an embedded program. Codes 11 and 12 give alpha
// and beta, and 65 gives "A". Code 13 is absent, so any text there can only come from Differences.
std::shared_ptr<const EncodingMap> program_encoding() {
  return std::make_shared<const EncodingMap>(
      EncodingMap{{11, "\u03B1"}, {12, "\u03B2"}, {59, ","}, {65, "A"}});
}

// Puts the given built-in encoding into FontInputs. By default it builds a simple, non-Type0 font
// with no ToUnicode and no override map.
PDFCIDFont build(const PDFDict& spec, std::shared_ptr<const EncodingMap> builtin,
                 std::shared_ptr<const EncodingMap> override_map = nullptr, bool type0 = false,
                 std::optional<std::string> tounicode = std::nullopt) {
  FontInputs inputs;
  if (tounicode) inputs.tounicode = as_bytes(*tounicode);
  inputs.builtin_encoding = std::move(builtin);
  return PDFCIDFont::build(spec, inputs, type0, std::nullopt, std::move(override_map));
}

std::string text(const PDFCIDFont& font, std::uint32_t code) {
  // "-" marks a code with no text, so the case tables can hold plain strings.
  return font.to_unichr(code).value_or("-");
}

TEST(BuiltinEncoding, BaseEncodingOfOneByteFonts) {
  // The Differences start at 12: x lands on 12 and y on 13. Codes 11 and 65 therefore show what
  // lies underneath.
  const auto diff = arr({integer(12), name("x"), name("y")});
  // With the program's encoding as the base, code 11 reads alpha. A named base encoding replaces
  // it, so 11 gives "-" while 65 still reads "A".
  const struct Case {
    const char* what;
    PDFDict spec;
    std::string at11, at12, at13, at65;
  } cases[] = {
      {"no Encoding", {}, "\u03B1", "\u03B2", "-", "A"},
      {"Differences without a base", dict({{"Encoding", dict_obj({{"Differences", diff}})}}),
       "\u03B1", "x", "y", "A"},
      {"a BaseEncoding that is no name", dict({{"Encoding", dict_obj({{"BaseEncoding",
                                                                       integer(1)}})}}),
       "\u03B1", "\u03B2", "-", "A"},
      {"a stream", dict({{"Encoding", stream_obj({})}}), "\u03B1", "\u03B2", "-", "A"},
      {"an unresolved reference", dict({{"Encoding", O::ref(9, 0)}}), "\u03B1", "\u03B2", "-",
       "A"},
      {"a base encoding name", dict({{"Encoding", name("WinAnsiEncoding")}}), "-", "-", "-",
       "A"},
      {"a BaseEncoding name with Differences",
       dict({{"Encoding", dict_obj({{"BaseEncoding", name("StandardEncoding")},
                                    {"Differences", diff}})}}),
       "-", "x", "y", "A"},
  };
  // Each failure message carries the case description, so one loop can check every case.
  for (const Case& c : cases) {
    const PDFCIDFont font = build(c.spec, program_encoding());
    EXPECT_EQ(text(font, 11), c.at11) << c.what;
    EXPECT_EQ(text(font, 12), c.at12) << c.what;
    EXPECT_EQ(text(font, 13), c.at13) << c.what;
    EXPECT_EQ(text(font, 65), c.at65) << c.what;
  }
}

TEST(BuiltinEncoding, SharedWithoutDifferences) {
  const auto builtin = program_encoding();
  // The same pointer comes back, so without Differences the font shares the program's map instead
  // of building a new one.
  EXPECT_EQ(build({}, builtin).cid2unicode(), builtin);
  // The standalone builder follows the same rule and returns the shared map unchanged.
  EXPECT_EQ(build_cid2unicode({}, builtin), builtin);
}

TEST(BuiltinEncoding, OverrideAndToUnicode) {
  // The document's map of an indirect Encoding is built over StandardEncoding: where the
  // program's encoding is the base, the font builds its own.
  const auto standard_based =
      std::make_shared<const EncodingMap>(EncodingDB::get_encoding("StandardEncoding"));
  const PDFDict no_base = dict({{"Encoding", dict_obj({{"Differences", arr({integer(12),
                                                                              name("x")})}})}});
  // The font ignores the StandardEncoding-based override and builds its own map over the program's
  // encoding. So 11 keeps alpha and 12 takes the Differences entry x.
  const PDFCIDFont own = build(no_base, program_encoding(), standard_based);
  EXPECT_EQ(text(own, 11), "\u03B1");
  EXPECT_EQ(text(own, 12), "x");
  // With a BaseEncoding, or without a program, the override stands.
  const PDFDict with_base = dict({{"Encoding", dict_obj({{"BaseEncoding", name("WinAnsiEncoding")}})}});
  // Pointer equality shows the override object itself is kept, not a copy built from it.
  EXPECT_EQ(build(with_base, program_encoding(), standard_based).cid2unicode(), standard_based);
  // With no program encoding there is nothing to build over, so the override is used even without
  // a BaseEncoding.
  EXPECT_EQ(build(no_base, nullptr, standard_based).cid2unicode(), standard_based);

  // ToUnicode still wins wherever it maps a code.
  const PDFCIDFont mapped =
      build({}, program_encoding(), nullptr, false,
            "1 beginbfchar\n<0B> <0061>\nendbfchar\n");
  // The bfchar maps code <0B>, which is 11, to U+0061, replacing alpha.
  EXPECT_EQ(text(mapped, 11), "a");
  // Code 12 is absent from ToUnicode, so it falls back to the program's beta.
  EXPECT_EQ(text(mapped, 12), "\u03B2");

  // A composite font has no one-byte map at all.
  EXPECT_EQ(build(dict({{"Encoding", name("Identity-H")}}), program_encoding(), nullptr, true)
                .cid2unicode(),
            nullptr);
}

TEST(BuiltinEncoding, StandardSymbolicFonts) {
  const auto symbol = standard_symbolic_encoding("Symbol");
  const auto dingbats = standard_symbolic_encoding("ZapfDingbats");
  ASSERT_TRUE(symbol && dingbats);
  // These are the entry counts of the two standard symbolic encodings.
  EXPECT_EQ(symbol->size(), 189u);
  EXPECT_EQ(dingbats->size(), 202u);
  // A comma style suffix selects the very same map object. Pointer equality shows it is not
  // rebuilt.
  EXPECT_EQ(standard_symbolic_encoding("Symbol,BoldItalic"), symbol);  // built once, shared
  // Only the exact names match: an MT suffix, a subset tag, a different case or another font gives
  // null.
  for (const char* other : {"SymbolMT", "ABCDEF+Symbol", "symbol", "Helvetica", ""}) {
    EXPECT_EQ(standard_symbolic_encoding(other), nullptr) << other;
  }

  const struct Case {
    const char* what;
    PDFDict spec;
    std::uint32_t code;
    std::string expect;
  } cases[] = {
      {"Symbol", dict({{"BaseFont", name("Symbol")}}), 0x61, "\u03B1"},
      {"Symbol's element sign", dict({{"BaseFont", name("Symbol")}}), 0xCE, "\u2208"},
      {"Symbol, Differences on top",
       dict({{"BaseFont", name("Symbol")},
             {"Encoding", dict_obj({{"Differences", arr({integer(0x61), name("A")})}})}}),
       0x61, "A"},
      {"Symbol with a base encoding name",
       dict({{"BaseFont", name("Symbol")}, {"Encoding", name("WinAnsiEncoding")}}), 0x61, "a"},
      {"ZapfDingbats", dict({{"BaseFont", name("ZapfDingbats")}}), 0x33, "\u2713"},
      {"BaseFont as a string", dict({{"BaseFont", str("ZapfDingbats")}}), 0x21, "\u2701"},
      // A font that embeds a program of its own is not the standard font.
      {"Symbol embedding a program",
       dict({{"BaseFont", name("Symbol")},
             {"FontDescriptor", dict_obj({{"FontFile", O::ref(7, 0)}})}}),
       0x61, "a"},
      {"Symbol embedding TrueType",
       dict({{"BaseFont", name("Symbol")},
             {"FontDescriptor", dict_obj({{"FontFile2", O::ref(7, 0)}})}}),
       0x61, "a"},
  };
  // No program encoding is passed, so Symbol and ZapfDingbats text comes only from the standard
  // encodings. A named base encoding or an embedded FontFile or FontFile2 drops back to ordinary
  // encoding, where 0x61 reads "a".
  for (const Case& c : cases) EXPECT_EQ(text(build(c.spec, nullptr), c.code), c.expect) << c.what;
}

}  // namespace
}  // namespace veltrin
