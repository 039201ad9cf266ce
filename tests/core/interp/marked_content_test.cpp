// Marked-content property lists and inline images.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/interp/properties.hpp"
#include "core/limits.hpp"
#include "interp/interp_support.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin {
namespace {

using testing::InterpreterRun;
using V = PDFStackValue;

// Opens with a font cache of 16. A parse failure is recorded by EXPECT_TRUE but still returns
// null, so callers also need ASSERT_TRUE(doc) to stop before using it.
PDFDocument::Ptr open(const std::string& pdf) {
  auto doc = PDFDocument::new_with_cache(as_bytes(pdf), "", 16);
  EXPECT_TRUE(doc.has_value());
  return doc ? *doc : nullptr;
}

// A document whose objects 1 and 2 are a catalog and an empty page tree, plus `objects`.
PDFDocument::Ptr document_with(const std::vector<std::pair<std::uint32_t, std::string>>& objects) {
  // The caller's objects are written after the catalog and page tree; the tests here number theirs
  // from 10 up, clear of objects 1 and 2.
  testing::PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  for (const auto& [num, body] : objects) w.object(num, body);
  return open(w.finish("/Root 1 0 R"));
}

// Counts v and every value beneath it, recursing into array items and dictionary values, and
// raises max_depth to the deepest level reached, the root being 0. For [1 [2]] it returns 4 (the
// root, 1, [2] and 2) and max_depth becomes 2.
std::size_t count_values(const PDFStackValue& v, std::size_t depth, std::size_t& max_depth) {
  max_depth = std::max(max_depth, depth);
  std::size_t n = 1;
  if (const auto* a = v.array_if()) {
    for (const auto& item : *a) n += count_values(item, depth + 1, max_depth);
  } else if (const auto* d = v.dict_if()) {
    for (const auto& [k, item] : *d) n += count_values(item, depth + 1, max_depth);
  }
  return n;
}

TEST(MarkedContent, InlineProperties) {
  InterpreterRun run;
  // BDC carries a property list, BMC none. Keywords are dropped: BT inside the X array goes, and
  // the Skip entry, whose value is a keyword, goes with its key.
  run.run("/Span << /MCID 3 /Lang (en) /X [1 /a BT] /K true /Skip BT >> BDC /P BMC EMC");
  EXPECT_EQ(run.calls(), (std::vector<std::string>{"begin_tag Span props", "begin_tag P",
                                                   "end_tag"}));
  ASSERT_EQ(run.device.tags.size(), 2u);
  const PDFStackDict expected = {
      {"MCID", V::integer(3)},
      {"Lang", V::string(Bytes{'e', 'n'})},
      {"X", V::array({V::integer(1), V::name("a")})},
      {"K", V::boolean(true)},
  };
  EXPECT_EQ(run.device.tags[0].props, expected);
  // A tag opened by BMC has no list at all, which is distinct from the empty list a failed BDC
  // lookup gives.
  EXPECT_EQ(run.device.tags[1].props, std::nullopt);
}

TEST(MarkedContent, NamedPropertiesWithoutDocument) {
  InterpreterRun run;
  PDFDict mc0;
  mc0.emplace("MCID", PDFObject::integer(5));
  mc0.emplace("Ref", PDFObject::ref(9, 0));  // no document: left out
  mc0.emplace("Nothing", PDFObject::null());
  PDFDict properties;
  properties.emplace("MC0", PDFObject::dict(mc0));
  properties.emplace("MC1", PDFObject::integer(1));
  // No document is passed, so references inside the Properties resource cannot be followed.
  run.interp.init_resources(open_resources(
      std::make_shared<const PDFDict>(PDFDict{{"Properties", PDFObject::dict(properties)}}),
      nullptr));
  // MC0 is a dictionary and converts. MC1 is an integer, Absent is not in Properties, and 5 is not
  // a name, so all three fail.
  run.run("/P /MC0 BDC /P /MC1 BDC /P /Absent BDC /P 5 BDC");
  ASSERT_EQ(run.device.tags.size(), 4u);
  // Only MCID survives: the reference is dropped for lack of a document and the null entry is
  // dropped as well.
  EXPECT_EQ(run.device.tags[0].props, (PDFStackDict{{"MCID", V::integer(5)}}));
  // Each failed lookup still gives an empty list rather than none, because the operator was BDC.
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(run.device.tags[i].props, PDFStackDict{});
}

TEST(MarkedContent, ReferencesInPropertyLists) {
  const auto doc = document_with({
      {10, "<< /MCID 1 /Next 11 0 R /Shared [12 0 R 12 0 R] >>"},
      {11, "<< /Back 10 0 R /Self 11 0 R /Leaf 12 0 R >>"},
      {12, "<< /X 1.5 /S (s) >>"},
      {13, "<< /MC0 10 0 R /MC2 14 0 R >>"},
      {14, "15 0 R"},
      {15, "<< /Y /Name >>"},
  });
  ASSERT_TRUE(doc);
  PDFDict resources;
  // The Properties resource is itself a reference and is resolved through the document.
  resources.emplace("Properties", PDFObject::ref(13, 0));
  const PDFStackDict leaf = {{"X", V::real(1.5)}, {"S", V::string(Bytes{'s'})}};
  // A loop ends where it comes back; shared references off the path convert in full.
  const PDFStackDict expected = {
      {"MCID", V::integer(1)},
      {"Next", V::dict({{"Leaf", V::dict(leaf)}})},
      {"Shared", V::array({V::dict(leaf), V::dict(leaf)})},
  };
  // Inside 11, Back points to 10 and Self to 11, both already on the path, so both are dropped;
  // Leaf, off the path, is kept.
  EXPECT_EQ(props_from_token(PSToken::literal("MC0"), resources, doc.get()), expected);
  // MC2 goes to 14, which is only a reference to 15, so the chain is followed to the dictionary.
  EXPECT_EQ(props_from_token(PSToken::literal("MC2"), resources, doc.get()),
            (PDFStackDict{{"Y", V::name("Name")}}));
  // Without a document the Properties reference cannot be resolved, so MC0 is not found.
  EXPECT_EQ(props_from_token(PSToken::literal("MC0"), resources, nullptr), PDFStackDict{});
}

// Fully expanded, the wide graph would give 2^41 − 1 values. Conversion must stop at the value
// budget and at the nesting limit instead, and finish in time.
TEST(MarkedContent, HostilePropertyListsAreBounded) {
  // Each level refers twice to the next: 2^40 paths through 40 objects.
  std::vector<std::pair<std::uint32_t, std::string>> objects;
  for (std::uint32_t k = 10; k < 50; ++k) {
    objects.emplace_back(k, "<< /A " + std::to_string(k + 1) + " 0 R /B " +
                                std::to_string(k + 1) + " 0 R >>");
  }
  objects.emplace_back(50, "<< /End true >>");
  // A chain of 3000 references, far deeper than any property list.
  for (std::uint32_t k = 100; k < 3100; ++k) {
    objects.emplace_back(k, "[ " + std::to_string(k + 1) + " 0 R ]");
  }
  objects.emplace_back(3100, "1");
  const auto doc = document_with(objects);
  ASSERT_TRUE(doc);

  // The timing covers both conversions together.
  const auto start = std::chrono::steady_clock::now();
  auto wide = pdfobject_to_stackvalue(PDFObject::ref(10, 0), doc.get());
  auto deep = pdfobject_to_stackvalue(PDFObject::ref(100, 0), doc.get());
  EXPECT_LT(std::chrono::steady_clock::now() - start, testing::kFinishBound);

  ASSERT_TRUE(wide && deep);
  std::size_t depth = 0;
  const std::size_t wide_values = count_values(*wide, 0, depth);
  // The total stays within kMaxPropertyValues however many paths exist.
  EXPECT_LE(wide_values, limits::kMaxPropertyValues);
  EXPECT_GE(wide_values, limits::kMaxPropertyValues - 64);  // the budget is used, not less
  depth = 0;
  count_values(*deep, 0, depth);
  // The 3000-level chain is cut off before the nesting limit.
  EXPECT_LT(depth, limits::kMaxNestingDepth);
}

// Abbreviated keys get their full names (W, H, BPC, CS, F, DP, IM), but D stays as written. A
// nested array inside an array is dropped, here [2] in D. Inside a dictionary it becomes null,
// here A in DP. Each inline image is shown to the device as a figure named inlineN over the unit
// square with the identity matrix.
TEST(InlineImages, AttributesAndNames) {
  InterpreterRun run;
  run.run("BI /W 10 /H 5 /BPC 8 /CS /G /F /AHx /D [1 [2] 0] /DP << /K -1 /A [1] >> /IM false "
          "ID ab EI BI /W 1 /Width 2 ID x EI");
  EXPECT_EQ(run.calls(), (std::vector<std::string>{
                             "begin_figure inline0 (0.0, 0.0, 1.0, 1.0) " + std::string(
                                 "(1.0, 0.0, 0.0, 1.0, 0.0, 0.0)"),
                             "render_image inline0", "end_figure inline0",
                             "begin_figure inline1 (0.0, 0.0, 1.0, 1.0) " + std::string(
                                 "(1.0, 0.0, 0.0, 1.0, 0.0, 0.0)"),
                             "render_image inline1", "end_figure inline1"}));
  ASSERT_EQ(run.device.images.size(), 2u);
  const PDFStream& first = run.device.images[0].stream;
  PDFDict decode_parms;
  decode_parms.emplace("K", PDFObject::integer(-1));
  decode_parms.emplace("A", PDFObject::null());
  PDFDict expected;
  expected.emplace("Width", PDFObject::integer(10));
  expected.emplace("Height", PDFObject::integer(5));
  expected.emplace("BitsPerComponent", PDFObject::integer(8));
  expected.emplace("ColorSpace", PDFObject::name("G"));
  expected.emplace("Filter", PDFObject::name("AHx"));
  expected.emplace("D", PDFObject::array({PDFObject::integer(1), PDFObject::integer(0)}));
  expected.emplace("DecodeParms", PDFObject::dict(decode_parms));
  expected.emplace("ImageMask", PDFObject::boolean(false));
  EXPECT_EQ(first.attrs, expected);
  // The raw data runs up to EI and keeps the space before it. No decoded data or object id is set.
  EXPECT_EQ(std::string(as_chars(first.get_rawdata())), "ab ");
  EXPECT_FALSE(first.data);
  EXPECT_FALSE(first.objid);
  // Both spellings of one key: the full one wins.
  const PDFStream& second = run.device.images[1].stream;
  // W then Width leave a single entry, Width 2.
  EXPECT_EQ(second.attrs.size(), 1u);
  EXPECT_EQ(*second.get("Width"), PDFObject::integer(2));
  // The count continues on later content.
  run.run("BI ID x EI");
  // The numbering is held by the interpreter across execute calls: two images were seen, so the
  // next is inline2.
  EXPECT_EQ(run.device.images.back().name, "inline2");
}

// An array keeps its nulls and dictionaries, which hold the places of filter parameters: the
// fax parameters go with the second filter. Nested arrays and other keywords are left out.
TEST(InlineImages, ArraysKeepNullsAndDictionaries) {
  InterpreterRun run;
  // Filter names stay abbreviated. In D, null and true are kept, while the nested [2] and the
  // keyword R are dropped. In the DecodeParms dictionary, the array under X becomes null.
  run.run("BI /F [/Fl /CCF] /DP [null << /K -1 /Columns 64 /X [1] >>] /D [null [2] true R 3] "
          "ID x EI");
  ASSERT_EQ(run.device.images.size(), 1u);
  const PDFStream& image = run.device.images[0].stream;
  PDFDict fax;
  fax.emplace("K", PDFObject::integer(-1));
  fax.emplace("Columns", PDFObject::integer(64));
  fax.emplace("X", PDFObject::null());
  EXPECT_EQ(*image.get("DecodeParms"),
            PDFObject::array({PDFObject::null(), PDFObject::dict(std::move(fax))}));
  EXPECT_EQ(*image.get("Filter"),
            PDFObject::array({PDFObject::name("Fl"), PDFObject::name("CCF")}));
  EXPECT_EQ(*image.get("D"), PDFObject::array({PDFObject::null(), PDFObject::boolean(true),
                                               PDFObject::integer(3)}));
}

}  // namespace
}  // namespace veltrin
