// Loading a resource dictionary: fonts (composite fonts, encodings, ToUnicode, embedded
// TrueType) and XObjects (JBIG2 globals made direct), with and without a document.
#include "core/interp/image_entries.hpp"
#include "core/interp/resources.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/font/cid_font.hpp"
#include "core/parser/parser.hpp"
#include "interp/font_fingerprint.hpp"
#include "interp/page_fixture.hpp"
#include "support/ttf_builder.hpp"

namespace veltrin {
namespace {

using testing::PdfWriter;

const std::string kToUnicode =
    "/CIDInit /ProcSet findresource begin\n1 beginbfchar\n<0001> <4E00>\nendbfchar\nend\n";

std::string ascii_ttf() {
  using testing::format4;
  using testing::make_font;
  const Bytes ttf = make_font({format4({{0x20, 0x7E, -29, {}}, {0xFFFF, 0xFFFF, 1, {}}})},
                              {{3, 1, 0}});
  return std::string(as_chars(ttf));
}

// Fonts and XObjects reached in every way the loader knows, in one document.
PDFDocument::Ptr resources_document() {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  w.object(3,
           "<< /Font 4 0 R /XObject << /Im1 50 0 R /Im2 51 0 R /Im3 52 0 R /Im4 57 0 R /X5 59 0 R "
           "/NotStream 54 0 R /Direct 5 >> /ProcSet [/PDF] >>");
  w.object(4,
           "<< /T0 10 0 R /T1 30 0 R /T2 << /Subtype /Type0 /BaseFont /Lonely /Encoding "
           "/Identity-H >> /T3 << /Subtype /Type0 /BaseFont /Empty /Encoding /Identity-H "
           "/DescendantFonts [] >> "
           "/S1 20 0 R /S2 21 0 R /N1 22 0 R /D1 << /Subtype /Type1 /ToUnicode 13 0 R >> "
           "/T4 << /Subtype /Type0 /Encoding /Identity-H /ToUnicode /Identity-H "
           "/DescendantFonts [<< /Subtype /CIDFontType0 /CIDSystemInfo << /Registry (Adobe) "
           "/Ordering (Japan1) >> >>] >> "
           "/Bad 5 /Missing 99 0 R >>");
  // A composite font whose parts are all references.
  w.object(10,
           "<< /Type /Font /Subtype /Type0 /BaseFont /Composite /Encoding /Identity-H "
           "/DescendantFonts 11 0 R /ToUnicode 13 0 R >>");
  w.object(11, "[12 0 R]");
  w.object(12,
           "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Desc /CIDSystemInfo << /Registry "
           "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 14 0 R /W 16 0 R "
           "/ToUnicode /Identity-H /Encoding /Identity-V >>");
  w.stream(13, "", kToUnicode);
  w.object(14, "<< /Type /FontDescriptor /FontName /Desc /Descent -200 /FontFile2 15 0 R >>");
  w.stream(15, "", ascii_ttf());
  w.object(16, "[1 [500 600]]");
  // Simple fonts sharing one encoding dictionary.
  w.object(20,
           "<< /Subtype /Type1 /BaseFont /Helvetica /Encoding 23 0 R /FirstChar 65 /LastChar 66 "
           "/Widths 24 0 R >>");
  w.object(21, "<< /Subtype /Type1 /BaseFont /Times-Roman /Encoding 23 0 R >>");
  w.object(22, "<< /Subtype /Type1 /BaseFont /Courier /Encoding /MacRomanEncoding >>");
  w.object(23, "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [65 /B /A] >>");
  w.object(24, "[111 222]");
  // A composite font whose text comes from its TrueType program.
  w.object(30, "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [31 0 R] >>");
  w.object(31,
           "<< /Subtype /CIDFontType2 /BaseFont /TT /CIDSystemInfo << /Registry (Adobe) "
           "/Ordering (Identity) >> /FontDescriptor << /FontFile2 15 0 R >> >>");
  // Images with JBIG2 globals.
  w.stream(50, "/Subtype /Image /Filter /jbig2decode /DecodeParms << /JBIG2Globals 55 0 R >>",
           "x");
  w.stream(51, "/Subtype /Image /Filter /FlateDecode /DecodeParms << /JBIG2Globals 55 0 R >>",
           "x");
  w.stream(52, "/Subtype /Image /Filter [/FlateDecode /JBig2Decode] /DecodeParms 56 0 R", "x");
  w.object(54, "<< /Not /Stream >>");
  w.stream(55, "", "globals");
  w.object(56, "[null << /JBIG2Globals 55 0 R >>]");
  w.stream(57, "/Subtype /Image /Filter /JBIG2Decode /DecodeParms 58 0 R", "x");
  w.object(58, "[58 0 R << /JBIG2Globals 55 0 R >>]");
  // Not an image, but with a JBIG2 filter: its globals are made direct all the same.
  w.stream(59, "/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 55 0 R >>", "x");
  auto doc = PDFDocument::new_with_cache(as_bytes(w.finish("/Root 1 0 R")), "", 64);
  return doc ? *doc : nullptr;
}

// Every font and XObject of a resource dictionary, selected by name as content would select
// them, by one interpreter run.
struct Loaded {
  std::map<std::string, std::shared_ptr<const PDFCIDFont>> fontmap;
  std::map<std::string, SharedStream> xobjmap;
  std::size_t builds = 0;
};

Loaded load_dict(const PDFDict& dict, const PDFDocument::Ptr& doc, bool caching) {
  testing::InterpreterRun run(caching);
  run.interp.doc = doc;
  run.interp.init_resources(open_resources(std::make_shared<const PDFDict>(dict), doc.get()));
  Loaded out;
  if (const PDFDict* fonts = run.interp.resources.fonts.get()) {
    for (const auto& [name, entry] : *fonts) {
      if (auto font = run.interp.select_font(name)) out.fontmap.emplace(name, std::move(font));
    }
  }
  if (const PDFDict* xobjects = run.interp.resources.xobjects.get()) {
    for (const auto& [name, entry] : *xobjects) {
      if (auto stream = run.interp.find_xobject(name)) out.xobjmap.emplace(name, stream);
    }
  }
  out.builds = run.interp.page_fonts.builds();
  return out;
}

Loaded load(const PDFDocument::Ptr& doc, bool caching) {
  auto dict = doc->getobj(3);
  EXPECT_TRUE(dict && dict->is_dict());
  return load_dict(*dict->dict_if(), doc, caching);
}

TEST(Resources, FontsThroughReferences) {
  const auto doc = resources_document();
  ASSERT_TRUE(doc);
  const Loaded loaded = load(doc, false);
  std::vector<std::string> names;
  for (const auto& [name, font] : loaded.fontmap) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"D1", "N1", "S1", "S2", "T0", "T1", "T2", "T3", "T4"}));

  // The descendant's dictionary with the composite font's ToUnicode and Encoding put in; the
  // composite font's BaseFont stays out.
  const PDFCIDFont& t0 = *loaded.fontmap.at("T0");
  EXPECT_EQ(t0.decode(Bytes{0x00, 0x01, 0x00, 0x02}), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_FALSE(t0.is_vertical());
  EXPECT_EQ(t0.to_unichr(1), "\u4E00");
  EXPECT_EQ(t0.to_unichr(36), std::nullopt);  // the ToUnicode map wins over the program
  EXPECT_EQ(t0.char_width(1), 0.5);
  EXPECT_EQ(t0.char_width(2), 0.6);
  EXPECT_EQ(t0.basefont(), "Desc");
  EXPECT_DOUBLE_EQ(t0.get_descent(), -0.2);

  const PDFCIDFont& t1 = *loaded.fontmap.at("T1");
  EXPECT_EQ(t1.decode(Bytes{0x00, 0x24}), std::vector<std::uint32_t>{36});
  EXPECT_EQ(t1.to_unichr(36), "A");

  // Without a usable descendant the composite font's own dictionary is read, still as Type0.
  for (const char* name : {"T2", "T3"}) {
    const PDFCIDFont& font = *loaded.fontmap.at(name);
    EXPECT_EQ(font.decode(Bytes{0x00, 0x41}), std::vector<std::uint32_t>{0x41}) << name;
  }
  EXPECT_EQ(loaded.fontmap.at("T2")->fontname(), "Lonely");
  // A ToUnicode given as a name brings no bytes: the font reads the name itself, here as the
  // identity instead of the built-in Japanese map.
  EXPECT_EQ(loaded.fontmap.at("T4")->to_unichr(0x2422), "\u2422");

  // One encoding object, shared through the document's cache.
  const auto& s1 = *loaded.fontmap.at("S1");
  const auto& s2 = *loaded.fontmap.at("S2");
  ASSERT_NE(s1.cid2unicode(), nullptr);
  EXPECT_EQ(s1.cid2unicode(), s2.cid2unicode());
  EXPECT_EQ(s1.cid2unicode(), doc->get_or_build_font_encoding(23, PDFObject::null()));
  EXPECT_EQ(s1.to_unichr(65), "B");
  EXPECT_EQ(s2.to_unichr(66), "A");
  EXPECT_EQ(s1.to_unichr(0x80), "\u20AC");
  EXPECT_EQ(s1.char_width(65), 0.111);
  EXPECT_EQ(s1.char_width(66), 0.222);
  // A direct encoding name builds no cached map.
  const auto& n1 = *loaded.fontmap.at("N1");
  EXPECT_EQ(n1.to_unichr(0x80), "\u00C4");
  {
    std::lock_guard lock(doc->font_encoding_cache().mutex);
    EXPECT_EQ(doc->font_encoding_cache().value.size(), 1u);
  }
  // A font dictionary that names no font takes its resource name.
  const auto& d1 = *loaded.fontmap.at("D1");
  EXPECT_EQ(d1.fontname(), "D1");
  EXPECT_EQ(d1.to_unichr(1), "\u4E00");
}

TEST(Resources, ToUnicodeSources) {
  const auto doc = resources_document();
  ASSERT_TRUE(doc);
  PDFDict spec;
  spec.emplace("ToUnicode", PDFObject::name("Identity-H"));
  EXPECT_EQ(extract_tounicode(spec, doc.get()), std::nullopt);
  spec.insert_or_assign("ToUnicode", PDFObject::ref(13, 0));
  EXPECT_EQ(extract_tounicode(spec, doc.get()), testing::PdfWriter::to_bytes(kToUnicode));
  EXPECT_EQ(extract_tounicode(spec, doc.get(), 10),
            testing::PdfWriter::to_bytes(std::string_view(kToUnicode).substr(0, 10)));
  EXPECT_EQ(extract_tounicode(spec, nullptr), std::nullopt);
  spec.insert_or_assign("ToUnicode", PDFObject::ref(24, 0));  // not a stream
  EXPECT_EQ(extract_tounicode(spec, doc.get()), std::nullopt);
  // A direct stream without a document: its decoded bytes when it holds them, else raw.
  PDFStream stream(PDFDict{}, Bytes{'r', 'a', 'w'});
  spec.insert_or_assign("ToUnicode", PDFObject::stream(stream));
  EXPECT_EQ(extract_tounicode(spec, nullptr), (Bytes{'r', 'a', 'w'}));
  EXPECT_EQ(extract_tounicode(spec, nullptr, 2), (Bytes{'r', 'a'}));
  stream.data = Bytes{'d'};
  spec.insert_or_assign("ToUnicode", PDFObject::stream(stream));
  EXPECT_EQ(extract_tounicode(spec, nullptr), (Bytes{'d'}));
}

TEST(Resources, XObjectsAndJbig2Globals) {
  const auto doc = resources_document();
  ASSERT_TRUE(doc);
  const Loaded loaded = load(doc, false);
  std::vector<std::string> names;
  for (const auto& [name, stream] : loaded.xobjmap) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Im1", "Im2", "Im3", "Im4", "X5"}));

  const auto globals = [](const PDFObject* parms) -> const PDFObject* {
    return parms && parms->dict_if() ? dict_get(*parms->dict_if(), "JBIG2Globals") : nullptr;
  };
  const PDFObject* im1 = globals(loaded.xobjmap.at("Im1")->get("DecodeParms"));
  ASSERT_NE(im1, nullptr);
  ASSERT_TRUE(im1->is_stream());
  EXPECT_EQ(std::string(as_chars(im1->stream_if()->get_rawdata())), "globals");
  EXPECT_EQ(*globals(loaded.xobjmap.at("Im2")->get("DecodeParms")), PDFObject::ref(55, 0));
  const PDFObject* im3 = loaded.xobjmap.at("Im3")->get("DecodeParms");
  ASSERT_TRUE(im3->is_array());
  EXPECT_TRUE(im3->array_if()->at(0).is_null());
  EXPECT_TRUE(globals(&im3->array_if()->at(1))->is_stream());
  // A parameter array holding itself stops where it comes back.
  const PDFObject* im4 = loaded.xobjmap.at("Im4")->get("DecodeParms");
  ASSERT_TRUE(im4->is_array());
  EXPECT_EQ(im4->array_if()->at(0), PDFObject::ref(58, 0));
  EXPECT_TRUE(globals(&im4->array_if()->at(1))->is_stream());
  EXPECT_TRUE(globals(loaded.xobjmap.at("X5")->get("DecodeParms"))->is_stream());
}

// An image loaded with its entries followed keeps, of a long lookup string, only the bytes a
// palette reads, wherever the string stands: direct in a colour space copied for another
// reference, in a colour space given by reference, or by reference itself. A short one, and the
// rest of the colour space, stay as they are.
TEST(Resources, LongLookupStringsAreNotCopiedWhole) {
  std::string lookup(5000, '\0');
  for (std::size_t i = 0; i < lookup.size(); ++i) lookup[i] = char(i * 7);
  std::string lookup_hex;
  for (const char c : lookup) {
    lookup_hex += "0123456789ABCDEF"[std::uint8_t(c) >> 4];
    lookup_hex += "0123456789ABCDEF"[std::uint8_t(c) & 15];
  }
  const std::string indexed = "[/Indexed /DeviceRGB 255 <" + lookup_hex + ">]";
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  const std::string image = "/Subtype /Image /Height 1 /BitsPerComponent 8 ";
  w.stream(3, image + "/Width 7 0 R /ColorSpace " + indexed, "x");
  w.stream(4, image + "/Width 1 /ColorSpace 8 0 R", "x");
  w.stream(5, image + "/Width 1 /ColorSpace [/Indexed /DeviceRGB 255 9 0 R]", "x");
  w.stream(6, image + "/Width 7 0 R /ColorSpace [/Indexed /DeviceGray 1 <0A0B>]", "x");
  w.object(7, "1");
  w.object(8, indexed);
  w.object(9, "<" + lookup_hex + ">");
  auto doc = PDFDocument::new_with_cache(as_bytes(w.finish("/Root 1 0 R")), "", 0);
  ASSERT_TRUE(doc);
  PDFDict xobjects;
  for (std::uint32_t id = 3; id <= 6; ++id) {
    xobjects.emplace("Im" + std::to_string(id), PDFObject::ref(id, 0));
  }
  const Loaded loaded = load_dict(PDFDict{{"XObject", PDFObject::dict(xobjects)}}, *doc, false);
  const auto space_of = [&](const std::string& name) -> const PDFArray& {
    const PDFObject* space = loaded.xobjmap.at(name)->get("ColorSpace");
    EXPECT_TRUE(space != nullptr && space->is_array()) << name;
    static const PDFArray none;
    return space != nullptr && space->is_array() ? *space->array_if() : none;
  };
  const Bytes kept(lookup.begin(), lookup.begin() + 1024);
  for (const char* name : {"Im3", "Im4", "Im5"}) {
    const PDFArray& space = space_of(name);
    ASSERT_EQ(space.size(), 4u) << name;
    EXPECT_EQ(space[0], PDFObject::name("Indexed")) << name;
    EXPECT_EQ(space[1], PDFObject::name("DeviceRGB")) << name;
    EXPECT_EQ(space[2], PDFObject::integer(255)) << name;
    EXPECT_EQ(space[3], PDFObject::string(kept)) << name;
  }
  const PDFArray& gray = space_of("Im6");
  ASSERT_EQ(gray.size(), 4u);
  EXPECT_EQ(gray[3], PDFObject::string(Bytes{0x0A, 0x0B}));
}

// The two steps the image loading takes for JBIG2 images, on their own.
TEST(Resources, Jbig2FilterAndGlobals) {
  const auto doc = resources_document();
  ASSERT_TRUE(doc);
  const auto stream = [&](std::uint32_t objid) {
    auto obj = doc->getobj(objid);
    EXPECT_TRUE(obj && obj->is_stream()) << objid;
    return obj ? *obj->stream_if() : PDFStream{};
  };
  const auto with_filter = [](std::string_view syntax) {
    PDFParser parser = PDFParser::from_bytes(as_bytes(syntax));
    Result<PDFObject> filter = parser.parse_object();
    PDFDict attrs;
    if (filter) attrs.emplace("Filter", std::move(*filter));
    return PDFStream(std::move(attrs), Bytes{});
  };
  const std::pair<const char*, bool> filters[] = {
      {"/jbig2decode", true},          {"[/FlateDecode /JBIG2Decode]", true},
      {"/FlateDecode", false},         {"[/JBIG2]", false},
      {"(JBIG2Decode)", false},        {"57 0 R", false},
  };
  for (const auto& [syntax, expected] : filters) {
    EXPECT_EQ(stream_has_jbig2_filter(with_filter(syntax)), expected) << syntax;
  }
  EXPECT_FALSE(stream_has_jbig2_filter(PDFStream{}));

  // Globals by reference become the stream itself, through a parameter array given by
  // reference as well.
  const auto globals_of = [](const PDFObject& parms) -> const PDFObject* {
    return parms.dict_if() ? dict_get(*parms.dict_if(), "JBIG2Globals") : nullptr;
  };
  const std::optional<PDFStream> direct = resolve_jbig2_globals(stream(50), *doc);
  ASSERT_TRUE(direct);
  const PDFObject* g = globals_of(*direct->get("DecodeParms"));
  ASSERT_TRUE(g && g->is_stream());
  EXPECT_EQ(std::string(as_chars(g->stream_if()->get_rawdata())), "globals");
  const std::optional<PDFStream> chained = resolve_jbig2_globals(stream(52), *doc);
  ASSERT_TRUE(chained);
  ASSERT_TRUE(chained->get("DecodeParms")->is_array());
  EXPECT_TRUE(globals_of(chained->get("DecodeParms")->array_if()->at(1))->is_stream());
  // Not a JBIG2 image, or nothing to resolve: nothing to copy.
  EXPECT_FALSE(resolve_jbig2_globals(stream(51), *doc));
  EXPECT_FALSE(resolve_jbig2_globals(with_filter("/JBIG2Decode"), *doc));
}

TEST(Resources, DecodeParametersSharingReferencesLevelByLevelStayBounded) {
  // Object k is [k+1 0 R k+1 0 R]: followed in full, 2^60 visits.
  testing::PdfWriter w;
  w.object(1, "<< /Type /Catalog >>");
  for (std::uint32_t k = 10; k < 70; ++k) {
    const std::string next = std::to_string(k + 1) + " 0 R";
    w.object(k, "[" + next + " " + next + "]");
  }
  w.object(70, "<< /JBIG2Globals 1 0 R >>");
  auto doc = PDFDocument::new_with_cache(as_bytes(w.finish("/Root 1 0 R")), "", 64);
  ASSERT_TRUE(doc);
  const PDFObject out = resolve_decode_parms(PDFObject::ref(10, 0), **doc);
  // Resolution went as far as its budget let it: the top levels are arrays, deeper ones are
  // left as references.
  ASSERT_TRUE(out.is_array());
  EXPECT_TRUE(out.array_if()->at(0).is_array());
  const PDFObject* deepest = &out;
  while (deepest->is_array()) deepest = &deepest->array_if()->back();
  EXPECT_TRUE(deepest->is_ref());
}

TEST(Resources, WithoutDocumentNoReferenceIsFollowed) {
  PDFDict fonts;
  fonts.emplace("F1", PDFObject::ref(10, 0));
  PDFDict direct_font;
  direct_font.emplace("BaseFont", PDFObject::name("Helvetica"));
  fonts.emplace("F2", PDFObject::dict(direct_font));
  PDFDict xobjects;
  xobjects.emplace("X1", PDFObject::ref(50, 0));
  xobjects.emplace("X2", PDFObject::stream(PDFStream(PDFDict{}, Bytes{'x'})));
  PDFDict resources;
  resources.emplace("Font", PDFObject::dict(fonts));
  resources.emplace("XObject", PDFObject::dict(xobjects));
  const Loaded loaded = load_dict(resources, nullptr, true);
  EXPECT_EQ(loaded.fontmap.size(), 1u);
  EXPECT_EQ(loaded.fontmap.at("F2")->fontname(), "Helvetica");
  EXPECT_EQ(loaded.xobjmap.size(), 1u);
  EXPECT_TRUE(loaded.xobjmap.contains("X2"));

  // The dictionary is shared as it stands; a Font or XObject entry that is not a dictionary
  // counts as absent, and no dictionary at all counts as an empty one.
  const auto shared = std::make_shared<const PDFDict>(
      PDFDict{{"ProcSet", PDFObject::null()}, {"Font", PDFObject::ref(4, 0)}});
  const ResourceDicts plain = open_resources(shared, nullptr);
  EXPECT_EQ(plain.dict, shared);
  EXPECT_EQ(plain.fonts, nullptr);
  EXPECT_EQ(plain.xobjects, nullptr);
  const ResourceDicts none = open_resources(nullptr, nullptr);
  ASSERT_NE(none.dict, nullptr);
  EXPECT_TRUE(none.dict->empty());
}

TEST(Resources, ReloadingReplacesEveryEntry) {
  const auto doc = resources_document();
  ASSERT_TRUE(doc);
  testing::InterpreterRun run;
  run.interp.doc = doc;
  run.interp.init_resources(
      open_resources(std::make_shared<const PDFDict>(*doc->getobj(3)->dict_if()), doc.get()));
  // Fonts are loaded as content selects them; a name the resources lack keeps the font.
  run.run("/S1 9 Tf /Absent 9 Tf /T0 9 Tf /Bad 9 Tf");
  EXPECT_EQ(run.interp.fontmap.size(), 3u);  // S1, T0 and the unusable Bad
  EXPECT_EQ(run.interp.fontmap.at("Bad"), nullptr);
  ASSERT_NE(run.interp.textstate.font, nullptr);
  EXPECT_EQ(run.interp.textstate.font->fontname(), "Desc");
  EXPECT_EQ(run.interp.textstate.fontname, "Bad");
  PDFDict other;
  other.emplace("Font", PDFObject::dict(PDFDict{{"Z", PDFObject::ref(22, 0)}}));
  run.interp.init_resources(open_resources(std::make_shared<const PDFDict>(other), doc.get()));
  EXPECT_TRUE(run.interp.fontmap.empty());
  EXPECT_TRUE(run.interp.xobjmap.empty());
  EXPECT_EQ(*run.interp.resources.dict, other);
  run.run("/S1 9 Tf /Z 9 Tf");
  EXPECT_EQ(run.interp.fontmap.size(), 1u);
  EXPECT_EQ(run.interp.textstate.font->fontname(), "Courier");
}

TEST(FontCache, SameFontsAsBuiltAfresh) {
  const auto doc = resources_document();
  ASSERT_TRUE(doc);
  const Loaded fresh = load(doc, false);
  const Loaded cached = load(doc, true);
  const Loaded again = load(doc, true);
  const Loaded fresh_again = load(doc, false);
  for (const auto& [name, font] : fresh.fontmap) {
    EXPECT_EQ(testing::font_fingerprint(cached.fontmap.at(name).get()),
              testing::font_fingerprint(font.get()))
        << name;
    EXPECT_NE(fresh_again.fontmap.at(name), font) << name;  // built anew each run
  }
  // Fonts reached through a reference are shared; direct ones are not cached.
  for (const char* name : {"T0", "T1", "S1", "S2", "N1"}) {
    EXPECT_EQ(cached.fontmap.at(name), again.fontmap.at(name)) << name;
  }
  EXPECT_NE(cached.fontmap.at("D1"), again.fontmap.at("D1"));
  EXPECT_EQ(fresh.builds, 9u);
  EXPECT_EQ(fresh_again.builds, 9u);
  EXPECT_EQ(again.builds, 4u);  // the direct ones
}

TEST(FontCache, AFontObjectIsBuiltOnceWhateverItsNames) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  w.object(3, "<< /Subtype /Type1 >>");  // names no font
  w.object(4, "<< /Subtype /Type1 /BaseFont /Helvetica >>");
  auto doc = PDFDocument::new_with_cache(as_bytes(w.finish("/Root 1 0 R")), "", 0);
  ASSERT_TRUE(doc);
  PDFDict fonts;
  fonts.emplace("A", PDFObject::ref(3, 0));
  fonts.emplace("B", PDFObject::ref(3, 0));
  fonts.emplace("H1", PDFObject::ref(4, 0));
  fonts.emplace("H2", PDFObject::ref(4, 0));
  const PDFDict resources{{"Font", PDFObject::dict(fonts)}};
  for (bool caching : {false, true}) {
    const Loaded first = load_dict(resources, *doc, caching);
    EXPECT_EQ(first.builds, 2u) << caching;
    // The resource name is the name only of a font whose dictionary gives none.
    EXPECT_EQ(first.fontmap.at("A")->fontname(), "A");
    EXPECT_EQ(first.fontmap.at("B")->fontname(), "B");
    EXPECT_EQ(testing::font_fingerprint(first.fontmap.at("A").get()).substr(1),
              testing::font_fingerprint(first.fontmap.at("B").get()).substr(1));
    EXPECT_EQ(first.fontmap.at("H1"), first.fontmap.at("H2"));
    EXPECT_EQ(first.fontmap.at("H1")->fontname(), "Helvetica");
  }
  const Loaded second = load_dict(resources, *doc, true);
  EXPECT_EQ(second.builds, 0u);
  EXPECT_EQ(second.fontmap.at("B")->fontname(), "B");
  std::lock_guard lock((*doc)->font_cache().mutex);
  EXPECT_EQ((*doc)->font_cache().value.size(), 2u);
}

}  // namespace
}  // namespace veltrin
