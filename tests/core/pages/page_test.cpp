// Building one page: boxes, inheritance, rotation, user unit, resources, annotations, contents.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "pages_support.hpp"

namespace veltrin {
namespace {

using testing::Objects;
using testing::open_objects;

// Three pieces of text are spliced into the catalog, the Pages node and the page. This lets one
// case put an entry at any level of inheritance.
struct OnePage {
  std::string catalog_extra;  // entries added to the catalog
  std::string pages_extra;    // entries added to the Pages node
  std::string page;           // entries of the page dictionary
  // Extra objects that the spliced text names by reference.
  Objects more = {};
};

// The page built by position and, separately, by the walking iterator: both must agree.
Result<PDFPage> build(const OnePage& c) {
  // The page is object 3 and the only kid of object 2, so position 0 is always this page.
  Objects objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R " + c.catalog_extra + " >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 " + c.pages_extra + " >>"},
      {3, "<< /Type /Page /Parent 2 0 R " + c.page + " >>"},
  };
  objects.insert(objects.end(), c.more.begin(), c.more.end());
  auto doc = open_objects(objects);
  // A document that fails to open is reported as no_valid_xref, so the return type stays a page
  // result.
  if (!doc) return fail(PdfError::no_valid_xref());
  auto by_index = PDFPage::get_page_by_index(*doc, 0);
  PageIterator it = doc->create_pages();
  auto walked = it.next();
  // The iterator yields an item for the page even when building it fails. Success or failure must
  // match the build by position.
  EXPECT_TRUE(walked.has_value());
  EXPECT_EQ(walked->has_value(), by_index.has_value());
  if (by_index && *walked) {
    // Both ways of building must produce the same attributes, MediaBox and rotation.
    EXPECT_EQ((*walked)->attrs, by_index->attrs);
    EXPECT_EQ((*walked)->mediabox, by_index->mediabox);
    EXPECT_EQ((*walked)->rotate, by_index->rotate);
  }
  return by_index;
}

// Used both as the MediaBox and as the expected CropBox when no crop box is usable.
constexpr Rect kLetter{0, 0, 612, 792};

// When the crop box is missing or unusable, the MediaBox stands in for it. Boxes keep their
// corners as written, so reversed corners are not swapped. The catalog counts as an ancestor, and
// the nearest level wins. The page's own malformed crop box is not replaced by an inherited one.
// Bleed, trim and art boxes are never inherited and are empty when malformed. Example of
// references: CropBox 12 is [10 0 R 5 14 0 R 6], and 14 leads to 11, so it becomes 612 5 792.5 6.
// The TrimBox holds a string through 13, so the trim box is empty.
TEST(PageBoxes, OwnInheritedAndMalformed) {
  struct Case {
    const char* what;
    OnePage page;
    std::optional<Rect> media, crop, bleed, trim, art;
  };
  const Case cases[] = {
      {"own box", {"", "", "/MediaBox [0 0 612 792]"}, kLetter, kLetter},
      {"never normalised", {"", "", "/MediaBox [612 792 0 0]"}, Rect{612, 792, 0, 0},
       Rect{612, 792, 0, 0}},
      {"reals and integers", {"", "", "/MediaBox [0.5 -1 612.25 792]"},
       Rect{0.5, -1, 612.25, 792}, Rect{0.5, -1, 612.25, 792}},
      {"indirect array", {"", "", "/MediaBox 10 0 R", {{10, "[0 0 100 200]"}}},
       Rect{0, 0, 100, 200}, Rect{0, 0, 100, 200}},
      {"from the Pages node", {"", "/MediaBox [0 0 300 400]", ""}, Rect{0, 0, 300, 400},
       Rect{0, 0, 300, 400}},
      {"from the catalog", {"/MediaBox [0 0 10 20]", "", ""}, Rect{0, 0, 10, 20},
       Rect{0, 0, 10, 20}},
      {"nearest level wins", {"/MediaBox [0 0 10 20]", "/MediaBox [0 0 30 40]", ""},
       Rect{0, 0, 30, 40}, Rect{0, 0, 30, 40}},
      {"own crop box", {"", "", "/MediaBox [0 0 612 792] /CropBox [10 10 600 700]"}, kLetter,
       Rect{10, 10, 600, 700}},
      {"inherited crop box", {"", "/CropBox [1 2 3 4]", "/MediaBox [0 0 612 792]"}, kLetter,
       Rect{1, 2, 3, 4}},
      {"five-number crop box falls back",
       {"", "", "/MediaBox [0 0 612 792] /CropBox [0 0 1 1 1]"}, kLetter, kLetter},
      {"own malformed crop box is not replaced by the inherited one",
       {"", "/CropBox [1 2 3 4]", "/MediaBox [0 0 612 792] /CropBox /None"}, kLetter, kLetter},
      {"other boxes",
       {"", "",
        "/MediaBox [0 0 612 792] /BleedBox [1 1 2 2] /TrimBox [0 0 1 1 1] /ArtBox [3 3 4 4.5]"},
       kLetter, kLetter, Rect{1, 1, 2, 2}, std::nullopt, Rect{3, 3, 4, 4.5}},
      {"other boxes are not inherited",
       {"", "/BleedBox [1 1 2 2]", "/MediaBox [0 0 612 792]"}, kLetter, kLetter},
      // Any array element may be an indirect object: numbers through references are numbers,
      // also through a chain of them and inside an indirect array.
      {"elements through references",
       {"", "",
        "/MediaBox [0 0 10 0 R 11 0 R] /CropBox 12 0 R /TrimBox [1 1 13 0 R 2]",
        {{10, "612"}, {11, "792.5"}, {12, "[10 0 R 5 14 0 R 6]"}, {13, "(3)"}, {14, "11 0 R"}}},
       Rect{0, 0, 612, 792.5}, Rect{612, 5, 792.5, 6}},
      {"an inherited box with references", {"", "/MediaBox [10 0 R 0 10 0 R 9]", "",
                                            {{10, "-4"}}},
       Rect{-4, 0, -4, 9}, Rect{-4, 0, -4, 9}},
      {"a broken reference in a crop box", {"", "", "/MediaBox [0 0 612 792] /CropBox [0 0 1 99 0 R]"},
       kLetter, kLetter},
  };
  // Every case must still build a page; only the boxes differ.
  for (const Case& c : cases) {
    auto page = build(c.page);
    ASSERT_TRUE(page.has_value()) << c.what << ": " << page.error().message();
    EXPECT_EQ(page->mediabox, c.media) << c.what;
    EXPECT_EQ(page->cropbox, c.crop) << c.what;
    EXPECT_EQ(page->bleedbox, c.bleed) << c.what;
    EXPECT_EQ(page->trimbox, c.trim) << c.what;
    EXPECT_EQ(page->artbox, c.art) << c.what;
  }
}

// Any MediaBox that cannot give four numbers fails the whole page with one message. This covers a
// missing box, too few or too many elements, and non-numbers. It also covers a missing object, a
// reference to itself, and an array in place of a number. In the first reference case, "10 0 R" is
// a single element, so only three numbers remain.
TEST(PageBoxes, UnusableMediaBoxFailsThePage) {
  const OnePage cases[] = {
      {"", "", ""},
      {"", "", "/MediaBox [0 0 612]"},
      {"", "", "/MediaBox [0 0 612 792 1]"},
      {"", "", "/MediaBox [0 0 10 0 R]", {{10, "612"}}},
      {"", "", "/MediaBox [0 0 (612) 792]"},
      {"", "", "/MediaBox [0 0 10 0 R 792]", {{10, "/Name"}}},
      {"", "", "/MediaBox [0 0 99 0 R 792]"},
      {"", "", "/MediaBox [0 0 10 0 R 792]", {{10, "10 0 R"}}},
      {"", "", "/MediaBox [0 0 10 0 R 792]", {{10, "[612]"}}},
      {"", "", "/MediaBox 99 0 R"},
      // The page's own malformed box wins over the good inherited one.
      {"", "/MediaBox [0 0 300 400]", "/MediaBox [0 0 300]"},
  };
  for (const OnePage& c : cases) {
    auto page = build(c);
    ASSERT_FALSE(page.has_value()) << c.page;
    EXPECT_EQ(page.error().message(), "PDF syntax error: MediaBox missing") << c.page;
  }
}

// The rotation comes from the catalog and the box and resources from the Pages node. The page's
// own entries are kept alongside them.
TEST(PageAttributes, InheritedEntriesJoinTheAttributes) {
  auto page = build({"/Rotate 90", "/MediaBox 10 0 R /Resources << /Font << >> >>",
                     "/Parent 2 0 R /Foo 1", {{10, "[0 0 5 5]"}}});
  ASSERT_TRUE(page.has_value());
  // Inherited values are stored as found: the reference stays a reference.
  EXPECT_EQ(*dict_get(page->attrs, "MediaBox"), PDFObject::ref(10, 0));
  EXPECT_EQ(*dict_get(page->attrs, "Rotate"), PDFObject::integer(90));
  EXPECT_TRUE(page->attrs.contains("Resources"));
  EXPECT_TRUE(page->attrs.contains("Foo"));
  // attrs holds only entries stored in the tree. The crop box that falls back to the MediaBox is
  // not added as an entry.
  EXPECT_FALSE(page->attrs.contains("CropBox"));
  // The pageid is the page's object number.
  EXPECT_EQ(page->pageid, 3u);
  EXPECT_EQ(page->rotate, 90);
}

// Integer rotations reduce into the range 0 to 359 and are not rounded to multiples of 90. So −90
// gives 270, 450 gives 90 and 405 gives 45. A real, a reference or a name gives 0.
TEST(PageAttributes, Rotation) {
  struct Case {
    std::string entry;
    std::int64_t rotate;
  };
  const Case cases[] = {
      {"", 0},           {"/Rotate 90", 90},       {"/Rotate -90", 270},
      {"/Rotate 450", 90}, {"/Rotate -450", 270},  {"/Rotate 45", 45},
      {"/Rotate 405", 45}, {"/Rotate 360", 0},     {"/Rotate 90.0", 0},
      {"/Rotate 10 0 R", 0}, {"/Rotate /R90", 0},
      {"/Rotate -9223372036854775808", 352},  // the most negative value still reduces
  };
  for (const Case& c : cases) {
    // Object 10 holds 90, so the reference case shows that a referenced rotation is not followed.
    auto page = build({"", "", "/MediaBox [0 0 1 1] " + c.entry, {{10, "90"}}});
    ASSERT_TRUE(page.has_value()) << c.entry;
    EXPECT_EQ(page->rotate, c.rotate) << c.entry;
  }
}

// Any stored number is taken as the user unit, even 0 or a negative one. A missing entry, a string
// or a reference gives 1.
TEST(PageAttributes, UserUnitIsNotValidated) {
  struct Case {
    std::string entry;
    double unit;
  };
  const Case cases[] = {{"", 1.0},           {"/UserUnit 2", 2.0},  {"/UserUnit 0.5", 0.5},
                        {"/UserUnit 0", 0.0}, {"/UserUnit -3", -3.0}, {"/UserUnit (2)", 1.0},
                        {"/UserUnit 10 0 R", 1.0}};
  for (const Case& c : cases) {
    auto page = build({"", "", "/MediaBox [0 0 1 1] " + c.entry, {{10, "2"}}});
    ASSERT_TRUE(page.has_value()) << c.entry;
    EXPECT_EQ(page->user_unit, c.unit) << c.entry;
  }
}

// The count is the number of entries in the resource dictionary. A dictionary given by reference
// is resolved, and resources are inherited from the Pages node. The page's own non-dictionary
// /Resources gives none and hides the inherited ones. A missing object also gives none.
TEST(PageAttributes, ResourcesAndAnnotations) {
  struct Case {
    OnePage page;
    std::size_t resource_count;
  };
  const Case cases[] = {
      {{"", "", "/Resources << /Font << >> /XObject 11 0 R >>"}, 2},
      {{"", "", "/Resources 10 0 R", {{10, "<< /Font 11 0 R >>"}}}, 1},
      {{"", "/Resources << /A 1 /B 2 /C 3 >>", ""}, 3},
      {{"", "/Resources << /A 1 >>", "/Resources [1 2]"}, 0},
      {{"", "", "/Resources 99 0 R"}, 0},
      {{"", "", ""}, 0},
  };
  for (const Case& c : cases) {
    // Each case gets a MediaBox, so the page builds and only its resources vary.
    OnePage p = c.page;
    p.page += " /MediaBox [0 0 1 1]";
    auto page = build(p);
    ASSERT_TRUE(page.has_value()) << p.page;
    EXPECT_EQ(page->resources.size(), c.resource_count) << p.page;
  }
  auto page = build({"", "", "/MediaBox [0 0 1 1] /Resources 10 0 R /Annots 12 0 R",
                     {{10, "<< /Font 11 0 R >>"}, {12, "[]"}}});
  ASSERT_TRUE(page.has_value());
  // Resource entries are copied unresolved, and the annotations stay as stored.
  EXPECT_EQ(*dict_get(page->resources, "Font"), PDFObject::ref(11, 0));
  EXPECT_EQ(page->annots, PDFObject::ref(12, 0));
  // A page without /Annots has no annotations value at all.
  EXPECT_EQ(build({"", "", "/MediaBox [0 0 1 1]"})->annots, std::nullopt);
}

// Compresses `text` with zlib at level 9. The buffer starts at compressBound's upper bound and is
// shrunk to the size compress2 reports.
std::string deflate(std::string_view text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
  out.resize(size);
  return out;
}

// Each page's contents must be decoded only when asked for, with one buffer per content stream.
// Page 3 skips the missing object 99 and the non-stream object 12, and Flate data is inflated.
// Page 5's only content is not a stream, so it gives nothing. Page 6 reaches its array through a
// reference, and the stream listed twice gives two buffers.
TEST(PageContents, DecodedOnDemandOneBufferPerStream) {
  testing::PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>");
  w.object(3, "<< /Type /Page /MediaBox [0 0 1 1] /Contents [10 0 R 99 0 R 11 0 R 12 0 R] >>");
  w.object(4, "<< /Type /Page /MediaBox [0 0 1 1] /Contents 10 0 R >>");
  w.object(5, "<< /Type /Page /MediaBox [0 0 1 1] /Contents 12 0 R >>");
  w.object(6, "<< /Type /Page /MediaBox [0 0 1 1] /Contents 13 0 R >>");
  w.stream(10, "/Filter /FlateDecode", deflate("BT (a) Tj ET"));
  w.stream(11, "", "0 0 m");
  w.object(12, "<< /NotAStream true >>");
  w.object(13, "[11 0 R 11 0 R]");
  const std::string text = w.finish("/Root 1 0 R");
  auto doc = PDFDocument::new_with_cache(as_bytes(text), "", 1024);
  ASSERT_TRUE(doc.has_value());

  // Turns each decoded buffer into a string so it can be compared with the expected text.
  const auto strings = [](const std::vector<Bytes>& buffers) {
    std::vector<std::string> out;
    for (const Bytes& b : buffers) out.emplace_back(b.begin(), b.end());
    return out;
  };
  using Texts = std::vector<std::string>;
  const Texts expected[] = {{"BT (a) Tj ET", "0 0 m"}, {"BT (a) Tj ET"}, {}, {"0 0 m", "0 0 m"}};
  for (std::size_t i = 0; i < 4; ++i) {
    auto page = PDFPage::get_page_by_index(**doc, i);
    ASSERT_TRUE(page.has_value());
    // Building a page leaves its contents empty; get_contents reads them from the page's
    // attributes.
    EXPECT_TRUE(page->contents.empty());
    EXPECT_EQ(strings(PDFPage::get_contents(*page, **doc)), expected[i]) << i;
  }
  // Buffers the page already holds win over its attributes.
  PDFPage filled = *PDFPage::get_page_by_index(**doc, 0);
  // A single buffer holding "q" is set by hand.
  filled.contents = {Bytes{'q'}};
  EXPECT_EQ(strings(PDFPage::get_contents(filled, **doc)), Texts{"q"});
  // An attribute dictionary without /Contents yields no buffers.
  EXPECT_TRUE(PDFPage::parse_contents(PDFDict{}, **doc).empty());
}

}  // namespace
}  // namespace veltrin
