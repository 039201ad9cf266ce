// The layout device around the drawing: pages, figures, images, marked content, the table
// collector's arena page and the end-of-page analysis.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/font/cid_font.hpp"
#include "core/limits.hpp"
#include "device_support.hpp"

namespace veltrin::testing {
namespace {

// Copies the bytes into one byte-string item, so a whole string of letters reaches the device as a
// single text-sequence entry.
PDFTextSeqItem text(std::string_view bytes) {
  return PDFTextSeqItem::bytes(Bytes(bytes.begin(), bytes.end()));
}

// No font is set, so the device draws placeholder glyphs; the size 10 gives each one a nonzero
// advance, which is what places later letters further right.
PDFTextState placeholder_text_state() {
  PDFTextState ts;
  ts.fontsize = 10.0;
  return ts;
}

// Draws one placeholder glyph per letter, each further right.
template <typename Device>
void show(Device& device, PDFTextState& ts, std::string_view letters) {
  // The text state is passed by reference and its line position advances, so consecutive calls on
  // one state continue where the last one stopped.
  device.render_string(ts, std::vector{text(letters)}, PDFColorSpace(), PDFGraphicState());
}

// Builds a marked-content property dictionary; insert_or_assign lets a repeated key overwrite the
// earlier value instead of failing.
PDFStackDict props(std::initializer_list<std::pair<const char*, PDFStackValue>> entries) {
  PDFStackDict d;
  for (const auto& [key, value] : entries) d.insert_or_assign(key, value);
  return d;
}

// One record flattened to the three fields these tests compare; the defaulted equality compares
// text, MCID and tag together.
struct Marked {
  std::string text;
  std::optional<std::int32_t> mcid;
  std::optional<std::string> tag;
  bool operator==(const Marked&) const = default;
};

// Keeps characters and lines in page order, naming each line "line"; every other item kind is
// skipped, so expectations list only these two.
std::vector<Marked> marked_items(const LTPage& page) {
  std::vector<Marked> out;
  for (const LTItem& item : page.container.items) {
    if (const auto* ch = std::get_if<LTChar>(&item)) {
      out.push_back({ch->text, ch->mcid, ch->tag});
    } else if (const auto* line = std::get_if<LTLine>(&item)) {
      out.push_back({"line", line->curve.mcid, line->curve.tag});
    }
  }
  return out;
}

// Tags nest as a stack: each record takes the innermost tag, and the innermost integer MCID among
// the open tags, or none outside any tag.
TEST(LayoutDevice, MarkedContentTagsAndMcids) {
  RecordedPage<PDFPageAggregator> page;
  auto& device = page.device;
  PDFTextState ts = placeholder_text_state();
  show(device, ts, "a");
  const PDFStackDict outer = props({{"MCID", PDFStackValue::integer(3)}});
  device.begin_tag(PSLiteral("P"), &outer);
  show(device, ts, "b");
  // No properties: the tag becomes Span while MCID 3 from P still applies, to the glyph and to the
  // painted line alike.
  device.begin_tag(PSLiteral("Span"), nullptr);
  show(device, ts, "c");
  device.paint_path(PDFGraphicState(), true, false, false,
                    std::vector{PathSegment::move_to(0, 0), PathSegment::line_to(1, 0)});
  // An MCID that is not an integer is no MCID: the enclosing one shows through.
  const PDFStackDict real_mcid = props({{"MCID", PDFStackValue::real(7.0)}});
  device.begin_tag(PSLiteral("Real"), &real_mcid);
  show(device, ts, "d");
  // An integer MCID is kept in 32 bits.
  const PDFStackDict wide = props({{"MCID", PDFStackValue::integer(4294967296LL + 5)}});
  // 4294967296 + 5 keeps only its low 32 bits, so the recorded MCID is 5.
  device.begin_tag(PSLiteral("Wide"), &wide);
  show(device, ts, "e");
  // These three ends close Wide, Real and Span in that order, leaving f under P with MCID 3.
  device.end_tag();
  device.end_tag();
  device.end_tag();
  show(device, ts, "f");
  device.end_tag();
  show(device, ts, "g");
  // A surplus end does nothing.
  device.end_tag();
  show(device, ts, "h");
  device.end_page(0);
  const std::vector<Marked> expected = {
      {"a", std::nullopt, std::nullopt}, {"b", 3, "P"},   {"c", 3, "Span"},
      {"line", 3, "Span"},               {"d", 3, "Real"}, {"e", 5, "Wide"},
      {"f", 3, "P"},                     {"g", std::nullopt, std::nullopt},
      {"h", std::nullopt, std::nullopt},
  };
  EXPECT_EQ(marked_items(device.get_result()), expected);
}

TEST(LayoutDevice, ANewPageForgetsOpenMarkedContent) {
  PageArena arena;
  // Built directly, with no layout parameters and first page id 1, so no page is begun until
  // begin_page is called.
  PDFPageAggregator device(std::nullopt, 1, arena);
  const PDFStackDict mcid = props({{"MCID", PDFStackValue::integer(1)}});
  device.begin_tag(PSLiteral("P"), &mcid);
  // Beginning a page empties the tag stack, so P with MCID 1 opened before it no longer applies to
  // a.
  device.begin_page(0, kLetter, Matrix{});
  PDFTextState ts = placeholder_text_state();
  show(device, ts, "a");
  device.end_page(0);
  EXPECT_EQ(marked_items(device.get_result()),
            (std::vector<Marked>{{"a", std::nullopt, std::nullopt}}));
}

// Inside a tag with MCID 1, the table collector still records the character with neither MCID nor
// tag.
TEST(LayoutDevice, TheTableCollectorIgnoresMarkedContent) {
  RecordedPage<PDFTableCollector> page;
  const PDFStackDict mcid = props({{"MCID", PDFStackValue::integer(1)}});
  page.device.begin_tag(PSLiteral("P"), &mcid);
  PDFTextState ts = placeholder_text_state();
  show(page.device, ts, "a");
  page.device.end_page(0);
  std::optional<ArenaPage> result = page.device.take_result();
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->items.size(), 1U);
  const auto& ch = std::get<ArenaChar>(result->items[0]);
  // The arena character holds a handle to its text, so the string is read back through the arena.
  EXPECT_EQ(page.arena->resolve(ch.text), "a");
  EXPECT_EQ(ch.mcid, std::nullopt);
  EXPECT_EQ(ch.tag, std::nullopt);
  // The result is handed over once.
  EXPECT_FALSE(page.device.take_result().has_value());
}

TEST(LayoutDevice, FiguresNestAndImagesTakeTheirFiguresBox) {
  RecordedPage<PDFPageAggregator> page(Matrix{2, 0, 0, 2, 0, 0});
  auto& device = page.device;
  // A form at (0, 0) of 100 by 50, moved by (10, 20) and then doubled by the page matrix.
  device.begin_figure("Fm1", Rect{0, 0, 100, 50}, Matrix{1, 0, 0, 1, 10, 20});
  // set_ctm replaces the CTM outright; begin_figure above has already combined the form's (10, 20)
  // with the page's doubling into {2,0,0,2,20,40}, so the form box is 100*2+20 = 220 by 50*2+40 =
  // 140.
  device.set_ctm(Matrix{2, 0, 0, 2, 20, 40});
  // An image drawn 30 by 40 at (5, 6) inside the form, wrapped in its unit-square figure.
  device.set_ctm(Matrix{30, 0, 0, 40, 5, 6});
  device.begin_figure("Im1", Rect{0, 0, 1, 1}, Matrix{});
  PDFDict attrs{{"Width", PDFObject::real(100.0)},
                {"Height", PDFObject::integer(50)},
                {"ImageMask", PDFObject::boolean(true)},
                {"ColorSpace", PDFObject::ref(9, 0)}};
  // The image is recorded inside the innermost open figure, Im1, and takes that figure's box.
  device.render_image("Im1", PDFStream(attrs, Bytes{}));
  device.end_figure("Im1");
  device.end_figure("Fm1");
  device.end_page(0);

  const LTPage& result = device.get_result();
  ASSERT_EQ(result.container.items.size(), 1U);
  // Only the outer form sits at the top level; the image figure and then the image nest inside it.
  const auto& form = std::get<Owned<LTFigure>>(result.container.items[0]);
  EXPECT_EQ(form->name, "Fm1");
  EXPECT_EQ(form->matrix, (Matrix{2, 0, 0, 2, 20, 40}));
  EXPECT_EQ(form->bbox(), (Rect{20, 40, 220, 140}));
  ASSERT_EQ(form->container.items.size(), 1U);
  const auto& image_figure = std::get<Owned<LTFigure>>(form->container.items[0]);
  EXPECT_EQ(image_figure->bbox(), (Rect{5, 6, 35, 46}));
  ASSERT_EQ(image_figure->container.items.size(), 1U);
  const auto& image = std::get<LTImage>(image_figure->container.items[0]);
  EXPECT_EQ(image.name, "Im1");
  EXPECT_EQ(image.bbox(), (Rect{5, 6, 35, 46}));
  // A real width is no width; a missing bit depth is 1; a colour space by reference is none.
  EXPECT_EQ(image.srcsize, (ImageSrcSize{std::nullopt, 50}));
  EXPECT_TRUE(image.imagemask);
  EXPECT_EQ(image.bits, 1);
  EXPECT_TRUE(image.colorspace.empty());
}

TEST(LayoutDevice, ImageAttributesUnderShortKeys) {
  struct Case {
    const char* what;
    PDFDict attrs;
    ImageSrcSize srcsize;
    bool imagemask;
    std::int32_t bits;
    std::vector<std::string> colorspace;
  };
  // Short keys are read only when the long key is absent; a long key of the wrong type still
  // shadows a usable short one and leaves the default, and a colour space array keeps just its
  // name elements.
  const std::vector<Case> cases = {
      {"abbreviations",
       {{"W", PDFObject::integer(8)}, {"H", PDFObject::integer(4)},
        {"BPC", PDFObject::integer(8)}, {"CS", PDFObject::name("DeviceGray")}},
       {8, 4}, false, 8, {"DeviceGray"}},
      {"an array keeps its names only",
       {{"ColorSpace",
         PDFObject::array({PDFObject::name("Indexed"), PDFObject::name("DeviceRGB"),
                           PDFObject::integer(255), PDFObject::string("xyz")})}},
       {std::nullopt, std::nullopt}, false, 1, {"Indexed", "DeviceRGB"}},
      {"the long key wins even when unusable",
       {{"Width", PDFObject::name("wide")}, {"W", PDFObject::integer(8)},
        {"ImageMask", PDFObject::integer(1)}, {"IM", PDFObject::boolean(true)},
        {"BitsPerComponent", PDFObject::real(8.0)}},
       {std::nullopt, std::nullopt}, false, 1, {}},
      {"integers wrap to 32 bits",
       {{"Width", PDFObject::integer(4294967296LL + 7)}, {"Height", PDFObject::integer(-3)}},
       {7, -3}, false, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedPage<PDFPageAggregator> page;
    // Each image is drawn inside a figure because an image outside any figure is not recorded.
    page.device.begin_figure("X", Rect{0, 0, 1, 1}, Matrix{});
    page.device.render_image("X", PDFStream(c.attrs, Bytes{}));
    page.device.end_figure("X");
    page.device.end_page(0);
    const auto& figure = std::get<Owned<LTFigure>>(page.device.get_result().container.items[0]);
    // at(0) makes a missing image a test failure by exception rather than an out-of-range read.
    const auto& image = std::get<LTImage>(figure->container.items.at(0));
    EXPECT_EQ(image.srcsize, c.srcsize);
    EXPECT_EQ(image.imagemask, c.imagemask);
    EXPECT_EQ(image.bits, c.bits);
    EXPECT_EQ(image.colorspace, c.colorspace);
  }
}

TEST(LayoutDevice, AnImageOutsideAFigureIsNotRecorded) {
  RecordedPage<PDFPageAggregator> page;
  page.device.render_image("X", PDFStream(PDFDict{}, Bytes{}));
  page.device.end_page(0);
  EXPECT_TRUE(page.device.get_result().container.items.empty());
}

TEST(LayoutDevice, PageBoxIsTheMappedMediaBoxAtTheOrigin) {
  PageArena arena;
  PDFPageAggregator device(std::nullopt, 1, arena);
  // A page turned by 90 degrees: the page matrix maps the media box to negative x.
  device.begin_page(0, Rect{0, 0, 612, 792}, Matrix{0, -1, 1, 0, 0, 612});
  device.end_page(0);
  // The page box keeps the mapped media box's size, 792 by 612, but moves its lower left corner to
  // the origin, and rotate stays 0.
  EXPECT_EQ(device.get_result().bbox(), (Rect{0, 0, 792, 612}));
  EXPECT_EQ(device.get_result().rotate, 0.0);
}

TEST(LayoutDevice, EndPageAnalysesOnlyWithParameters) {
  for (const bool analysed : {false, true}) {
    SCOPED_TRACE(analysed);
    std::optional<LAParams> params;
    // value() throws if the parameters are refused, so a bad parameter set fails the test at once.
    if (analysed) params = LAParams::create(0.5, 2.0, 0.5, 0.1, std::nullopt, false, false).value();
    RecordedPage<PDFPageAggregator> page(Matrix{}, params);
    PDFTextState ts = placeholder_text_state();
    show(page.device, ts, "ab");
    page.device.end_page(0);
    const auto& items = page.device.get_result().container.items;
    if (!analysed) {
      ASSERT_EQ(items.size(), 2U);
      EXPECT_TRUE(std::holds_alternative<LTChar>(items[0]));
    } else {
      ASSERT_EQ(items.size(), 1U);
      const auto& box = std::get<TextBoxType>(items[0]);
      // With parameters the two glyphs are grouped into one text box whose text ends with a
      // newline; without them the page keeps the bare characters.
      EXPECT_EQ(box.get_text(), "ab\n");
    }
  }
}

TEST(LayoutDevice, EachEndedPageReplacesTheResultWithTheNextId) {
  PageArena arena;
  // The second argument is the id of the first page; each ended page after it takes the next id.
  PDFPageAggregator device(std::nullopt, 41, arena);
  device.begin_page(0, kLetter, Matrix{});
  device.end_page(0);
  EXPECT_EQ(device.get_result().pageid, 41);
  // A different media box shows that the second page replaces the first result instead of being
  // added to it.
  device.begin_page(0, Rect{0, 0, 100, 100}, Matrix{});
  device.end_page(0);
  EXPECT_EQ(device.get_result().pageid, 42);
  EXPECT_EQ(device.get_result().bbox(), (Rect{0, 0, 100, 100}));
  // Without a begun page an end produces nothing and keeps the result.
  device.end_page(0);
  EXPECT_EQ(device.get_result().pageid, 42);
}

TEST(LayoutDevice, UnpairedFigureCallsDropTheirContainers) {
  RecordedPage<PDFTableCollector> page;
  // An end without a figure discards the page's container: nothing more is recorded.
  page.device.end_figure("X");
  page.device.paint_path(PDFGraphicState(), true, false, false,
                         std::vector{PathSegment::move_to(0, 0), PathSegment::line_to(1, 0)});
  page.device.end_page(0);
  // With the container discarded, no page is produced at all, not an empty page.
  EXPECT_FALSE(page.device.take_result().has_value());
}

TEST(LayoutDevice, APageKeepsAtMostItsRecordLimitAndTheNextPageStartsAgain) {
  RecordedPage<PDFTableCollector> page;
  auto& analyzer = page.device.analyzer;
  ArenaChar glyph;
  glyph.bbox = Rect{0, 0, 1, 1};
  // Fills all but one of the page's records through the analyzer directly, without going through
  // the device.
  for (std::size_t i = 0; i + 1 < limits::kMaxPageRecords; ++i) analyzer.add_char(glyph);
  const std::vector line{PathSegment::move_to(0, 0), PathSegment::line_to(1, 0)};
  // The last free record goes to the first path; the second path and the glyph after it are
  // dropped, and a dropped glyph still advances.
  page.device.paint_path(PDFGraphicState(), true, false, false, line);
  page.device.paint_path(PDFGraphicState(), true, false, false, line);
  analyzer.add_char(glyph);
  PDFTextState ts = placeholder_text_state();
  show(page.device, ts, "a");
  // The glyph is dropped, yet the text position still moves right, so text after it keeps its
  // place.
  EXPECT_GT(ts.linematrix.x, 0.0);
  // A figure left empty on the full page is dropped as well.
  page.device.begin_figure("Im", Rect{0, 0, 1, 1}, Matrix{});
  page.device.end_figure("Im");
  page.device.end_page(0);
  std::optional<ArenaPage> full = page.device.take_result();
  ASSERT_TRUE(full.has_value());
  ASSERT_EQ(full->items.size(), limits::kMaxPageRecords);
  // The last record is still the first path, so nothing after it took its place.
  EXPECT_EQ(describe_record(full->items[full->items.size() - 1]), "line (0,0)-(1,0)");

  // The record limit counts per page: after a new begin_page a single path is kept again.
  page.device.begin_page(0, kLetter, Matrix{});
  page.device.paint_path(PDFGraphicState(), true, false, false, line);
  page.device.end_page(0);
  std::optional<ArenaPage> next = page.device.take_result();
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->items.size(), 1U);
}

TEST(LayoutDevice, PathsPastThePageSegmentBudgetAreLeftOut) {
  RecordedPage<PDFTableCollector> page;
  // One path of nearly the whole budget, then a two-segment line that no longer fits and a
  // one-segment path that does; the next page starts again.
  std::vector<PathSegment> big{PathSegment::move_to(0, 0)};
  while (big.size() + 1 < limits::kMaxPagePathSegments) big.push_back(PathSegment::line_to(1, 1));
  const std::vector line{PathSegment::move_to(0, 0), PathSegment::line_to(1, 0)};
  const std::vector lone{PathSegment::move_to(5, 5)};
  page.device.paint_path(PDFGraphicState(), true, false, false, big);
  page.device.paint_path(PDFGraphicState(), true, false, false, line);
  // The lone move brings the total to exactly kMaxPagePathSegments and is kept, so a page may use
  // the whole budget; the two-segment line would have gone one over.
  page.device.paint_path(PDFGraphicState(), true, false, false, lone);
  page.device.end_page(0);
  std::optional<ArenaPage> first = page.device.take_result();
  ASSERT_TRUE(first.has_value());
  ASSERT_EQ(first->items.size(), 2u);
  EXPECT_EQ(describe_record(first->items[1]), "curve (5,5)");

  page.device.begin_page(0, kLetter, Matrix{});
  page.device.paint_path(PDFGraphicState(), true, false, false, line);
  page.device.end_page(0);
  std::optional<ArenaPage> next = page.device.take_result();
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->items.size(), 1u);
}

using LayoutDeviceDeathTest = ::testing::Test;

TEST_F(LayoutDeviceDeathTest, BrokenPairingsStopTheProcess) {
  // The threadsafe style runs each death statement in a fresh run of the test binary, so the abort
  // cannot disturb this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Asking for a result before any page has ended aborts with this message.
  EXPECT_DEATH(
      {
        PageArena arena;
        PDFPageAggregator device(std::nullopt, 1, arena);
        (void)device.get_result();
      },
      "No result available");
  // Ending a page while a figure is still open aborts, because the container stack must be empty
  // at the end of a page.
  EXPECT_DEATH(
      {
        RecordedPage<PDFPageAggregator> page;
        page.device.begin_figure("X", Rect{0, 0, 1, 1}, Matrix{});
        page.device.end_page(0);
      },
      "stack not empty");
}

}  // namespace
}  // namespace veltrin::testing
