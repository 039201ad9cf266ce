// Page processing: the page matrix and bracket, and Do with images and form XObjects.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/font/cid_font.hpp"
#include "core/interp/ops/xobject.hpp"
#include "core/limits.hpp"
#include "interp/page_fixture.hpp"

namespace veltrin {
namespace {

using testing::form;
using testing::InterpreterRun;
using testing::one_page_document;
using testing::PdfWriter;
using testing::run_first_page;

// The identity matrix and the unit rectangle as matrix_text and rect_text write them, so the
// expected call tables can be built by string concatenation.
const std::string kId = "(1.0, 0.0, 0.0, 1.0, 0.0, 0.0)";
const std::string kUnit = "(0.0, 0.0, 1.0, 1.0)";

// Each case builds a bare PDFPage with no document and no content, so only the media box, rotation
// and user unit decide what begin_page and the first set_ctm receive.
TEST(ProcessPage, PageMatrixForEachRotationAndUserUnit) {
  // mediabox is what the page holds (none means the US Letter default); box and ctm are what
  // begin_page must report for it.
  struct Case {
    std::optional<Rect> mediabox;
    std::int64_t rotate;
    double user_unit;
    Rect box;
    Matrix ctm;
  };
  const Rect r{0, 0, 200, 100};
  // Rotate 90 on the 200 by 100 box maps (x, y) to (y, 200 - x), so the corner (200, 0) lands on
  // (0, 0). A rotation of 45 is not a multiple of 90 and gives the unrotated matrix. With user
  // unit 2 the box keeps its own numbers while the matrix maps (10, 20) to (10, 20) and (110, 220)
  // to (210, 420).
  const std::vector<Case> cases = {
      {std::nullopt, 0, 1.0, {0, 0, 612, 792}, {1, 0, 0, 1, 0, 0}},
      {r, 0, 1.0, r, {1, 0, 0, 1, 0, 0}},
      {r, 90, 1.0, r, {0, -1, 1, 0, 0, 200}},
      {r, 180, 1.0, r, {-1, 0, 0, -1, 200, 100}},
      {r, 270, 1.0, r, {0, 1, -1, 0, 100, 0}},
      {r, 45, 1.0, r, {1, 0, 0, 1, 0, 0}},
      {Rect{10, 20, 110, 220}, 0, 2.0, {10, 20, 110, 220}, {2, 0, 0, 2, -10, -20}},
      {Rect{10, 20, 110, 220}, 90, 0.5, {10, 20, 110, 220}, {0, -0.5, 0.5, 0, -20, 110}},
  };
  for (const Case& c : cases) {
    InterpreterRun run;
    PDFPage page;
    page.pageid = 7;
    page.mediabox = c.mediabox;
    page.rotate = c.rotate;
    page.user_unit = c.user_unit;
    // A null document is enough here because the page has nothing to read from one.
    run.interp.process_page(page, nullptr);
    ASSERT_EQ(run.device.pages.size(), 1u);
    EXPECT_EQ(run.device.pages[0].pageid, 7u);
    EXPECT_EQ(run.device.pages[0].mediabox, c.box) << c.rotate;
    EXPECT_EQ(run.device.pages[0].ctm, c.ctm) << c.rotate;
    // A page without content still gets its bracket and its matrix.
    ASSERT_EQ(run.calls().size(), 3u);
    // The page matrix is set exactly once when the page draws nothing.
    EXPECT_EQ(run.device.ctms, std::vector<Matrix>{c.ctm});
    EXPECT_EQ(run.calls().back(), "end_page 7");
  }
}

TEST(ProcessPage, ContentFromThePageOrTheDocument) {
  // The media box is given, so the fixture adds no default and begin_page reports 100 by 100.
  const auto doc = one_page_document("/MediaBox [0 0 100 100]", "0 0 m 1 1 l S");
  ASSERT_TRUE(doc);
  InterpreterRun from_doc;
  run_first_page(from_doc, doc);
  EXPECT_EQ(from_doc.calls(),
            (std::vector<std::string>{"begin_page 3 (0.0, 0.0, 100.0, 100.0) " + kId,
                                      "set_ctm " + kId,
                                      "paint_path stroke m(0.0, 0.0) l(1.0, 1.0)", "end_page 3"}));
  // Buffers the page holds win over its /Contents.
  auto page = PDFPage::get_page_by_index(*doc, 0);
  ASSERT_TRUE(page);
  // They run as one stream: a token may continue from one buffer into the next.
  page->contents = {PdfWriter::to_bytes("2 2 m S 3"), PdfWriter::to_bytes("3 3 m f")};
  InterpreterRun own;
  own.interp.process_page(*page, doc);
  // The bracket, the page matrix and the two painted paths.
  ASSERT_EQ(own.calls().size(), 5u);
  EXPECT_EQ(own.calls()[2], "paint_path stroke m(2.0, 2.0)");
  EXPECT_EQ(own.calls()[3], "paint_path fill m(33.0, 3.0)");
}

TEST(Forms, MatrixCallsAndFigureBracket) {
  const auto doc = one_page_document(
      "/MediaBox [0 0 100 100] /Resources << /XObject << /Fm1 5 0 R >> >>",
      "q 1 0 0 1 10 10 cm /Fm1 Do Q", [](PdfWriter& w) {
        // The form ends with an open q, and its cm must not reach the invoking content once the
        // form is done.
        form(w, 5, "/BBox [0 0 50 40] /Matrix [2 0 0 2 5 5]", "0 0 m 1 1 l S q 3 0 0 3 0 0 cm");
      });
  ASSERT_TRUE(doc);
  InterpreterRun run;
  run_first_page(run, doc);
  // begin_figure gets the form's own BBox and Matrix, while set_ctm gets the composed one: the
  // origin goes to (5, 5) by the form matrix, then to (15, 15) by the page's translation. Inside,
  // 3 0 0 3 cm scales that to 6. After end_figure the matrix from before the Do is set again, then
  // the page's Q restores the identity.
  EXPECT_EQ(run.calls(), (std::vector<std::string>{
                             "begin_page 3 (0.0, 0.0, 100.0, 100.0) " + kId,
                             "set_ctm " + kId,
                             "set_ctm (1.0, 0.0, 0.0, 1.0, 10.0, 10.0)",
                             "begin_figure Fm1 (0.0, 0.0, 50.0, 40.0) "
                             "(2.0, 0.0, 0.0, 2.0, 5.0, 5.0)",
                             "set_ctm (2.0, 0.0, 0.0, 2.0, 15.0, 15.0)",
                             "paint_path stroke m(0.0, 0.0) l(1.0, 1.0)",
                             "set_ctm (6.0, 0.0, 0.0, 6.0, 15.0, 15.0)",
                             "end_figure Fm1",
                             "set_ctm (1.0, 0.0, 0.0, 1.0, 10.0, 10.0)",
                             "set_ctm " + kId,
                             "end_page 3",
                         }));
  // Each form pushed while drawing has been popped by the end of the page.
  EXPECT_TRUE(run.interp.xobj_stack.empty());
}

TEST(Forms, BoxAndMatrixEntries) {
  const auto doc = one_page_document(
      "/Resources << /XObject << /A 5 0 R /B 6 0 R /C 7 0 R /D 8 0 R >> >>",
      "/A Do /B Do /C Do /D Do /Missing Do", [](PdfWriter& w) {
        // Forms whose BBox has fewer than four entries, or a non-number among them, draw nothing
        // and get no figure bracket.
        form(w, 5, "/BBox [0 0 10]", "0 0 m S");                       // skipped
        form(w, 6, "/BBox [0 0 10 /x]", "0 0 m S");                    // skipped
        // Of a five-entry BBox the first four are used; a Matrix that is not six numbers falls
        // back to the identity, and S with no path still paints an empty stroke.
        form(w, 7, "/BBox [1 2 3 4 5] /Matrix [2 0 0 2 5]", "S");     // identity
        w.stream(8, "/Type /XObject /BBox [0 0 1 1]", "S");             // no subtype
      });
  ASSERT_TRUE(doc);
  InterpreterRun run;
  run_first_page(run, doc);
  // B, D and the unknown name Missing leave no trace in the calls.
  EXPECT_EQ(run.calls(), (std::vector<std::string>{
                             "begin_page 3 (0.0, 0.0, 612.0, 792.0) " + kId, "set_ctm " + kId,
                             "begin_figure C (1.0, 2.0, 3.0, 4.0) " + kId, "set_ctm " + kId,
                             "paint_path stroke", "end_figure C", "set_ctm " + kId,
                             "end_page 3"}));
}

// The page's state before the two Do (font F1 at 12, red stroke, width 5, a 3x matrix, a text
// position of 7 7 and an open path) must survive both forms unchanged.
TEST(Forms, ResourcesAndStateIsolation) {
  const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  const auto doc = one_page_document(
      "/Resources << /Font << /F1 9 0 R >> /XObject << /Own 5 0 R /Inherit 6 0 R >> >>",
      "/F1 12 Tf 1 0 0 RG 5 w 3 0 0 3 0 0 cm 7 7 Td 0 0 m /Own Do /Inherit Do 10 10 l S "
      "(p) Tj",
      [&](PdfWriter& w) {
        // The form leaves two q open and a stroke under 9 w; neither may leak into the page.
        form(w, 5, "/BBox [0 0 1 1] /Resources 7 0 R",
             "(a) Tj /F1 10 Tf (b) Tj /F2 10 Tf (c) Tj q q 9 w 0 0 m S");
        form(w, 6, "/BBox [0 0 1 1]", "/F1 11 Tf (d) Tj");
        w.object(7, "<< /Font << /F2 8 0 R >> >>");
        w.object(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
        w.object(9, font);
      });
  ASSERT_TRUE(doc);
  InterpreterRun run;
  run_first_page(run, doc);
  const auto& strings = run.device.strings;
  ASSERT_EQ(strings.size(), 5u);
  // The fifth string is the page's own (p) shown after both forms.
  const auto page_font = strings[4].textstate.font;
  ASSERT_NE(page_font, nullptr);
  EXPECT_EQ(page_font->fontname(), "Helvetica");
  // Inside a form: a fresh text state, the form's own fonts only.
  EXPECT_EQ(strings[0].textstate.font, nullptr);
  EXPECT_EQ(strings[0].textstate.matrix, Matrix{});
  EXPECT_EQ(strings[0].graphicstate.scolor, Color::gray(0));
  // A form with its own Resources does not fall back to the page's fonts for a name it lacks.
  EXPECT_EQ(strings[1].textstate.font, nullptr);  // F1 is not among the form's resources
  ASSERT_NE(strings[2].textstate.font, nullptr);
  EXPECT_EQ(strings[2].textstate.font->fontname(), "Courier");
  // Without resources of its own a form uses those in force; the cache shares the font.
  EXPECT_EQ(strings[3].textstate.font, page_font);
  // Afterwards the invoking content's state is back, and its path was kept whole.
  EXPECT_EQ(strings[4].textstate.fontsize, 12.0);
  EXPECT_EQ(strings[4].textstate.matrix, (Matrix{1, 0, 0, 1, 7, 7}));
  EXPECT_EQ(strings[4].graphicstate.scolor, Color::rgb(1, 0, 0));
  EXPECT_EQ(strings[4].graphicstate.linewidth, 5.0);
  ASSERT_EQ(run.device.paths.size(), 2u);
  // The line width is recorded scaled by the 3x page matrix in force inside the form.
  EXPECT_EQ(run.device.paths[0].graphicstate.linewidth, 27.0);  // inside: 9 w under 3x
  // The move before the Do and the line after it make one path of two segments.
  EXPECT_EQ(run.device.paths[1].path.size(), 2u);
  EXPECT_TRUE(run.interp.gstack.empty());  // the form's open q stayed inside it
  // The page's 3 0 0 3 cm is still in force; the form's q and cm were dropped with its run.
  EXPECT_EQ(run.interp.ctm, (Matrix{3, 0, 0, 3, 0, 0}));
}

TEST(Forms, ResourceDictionariesAreSharedNotCopied) {
  const auto doc = one_page_document(
      "/Resources << /Font << /F1 9 0 R >> /XObject << /Own 5 0 R /Ref 6 0 R /None 7 0 R >> >>",
      "", [](PdfWriter& w) {
        form(w, 5, "/BBox [0 0 1 1] /Resources << /Font << /F2 9 0 R >> >>", "");
        form(w, 6, "/BBox [0 0 1 1] /Resources 8 0 R", "");
        form(w, 7, "/BBox [0 0 1 1]", "");
        w.object(8, "<< /Font 10 0 R >>");
        w.object(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        w.object(10, "<< /F3 9 0 R >>");
      });
  ASSERT_TRUE(doc);
  InterpreterRun run;
  // Stands the interpreter on the page's resources without running any content, so each form's run
  // data can be looked at directly.
  run.interp.doc = doc;
  run.interp.init_resources(open_resources(
      std::make_shared<const PDFDict>(PDFPage::get_page_by_index(*doc, 0)->resources), doc.get()));
  const ResourceDicts& page = run.interp.resources;
  // Returns empty resources when prepare_form_run gives no value, after the expectation has
  // already reported it.
  const auto prepare = [&](const char* name) {
    auto run_data = prepare_form_run(run.interp, name, run.interp.find_xobject(name));
    EXPECT_TRUE(run_data.has_value()) << name;
    return run_data ? run_data->resources : ResourceDicts{};
  };
  // Without resources of its own a form shares those in force, Font dictionary included.
  const ResourceDicts inherited = prepare("None");
  // Pointer equality: the inherited dictionaries are the page's own objects.
  EXPECT_EQ(inherited.dict, page.dict);
  EXPECT_EQ(inherited.fonts, page.fonts);
  // Its own direct resources are read where they stand, in the form's stream.
  const SharedStream own = run.interp.find_xobject("Own");
  const ResourceDicts direct = prepare("Own");
  EXPECT_EQ(direct.dict.get(), own->get("Resources")->dict_if());
  EXPECT_EQ(direct.fonts.get(), dict_get(*direct.dict, "Font")->dict_if());
  // Resources through references are the document's shared objects.
  const ResourceDicts referenced = prepare("Ref");
  EXPECT_EQ(referenced.dict.get(), (*doc->getobj_shared(8))->dict_if());
  EXPECT_EQ(referenced.fonts.get(), (*doc->getobj_shared(10))->dict_if());
  // A form's own resources replace those in force rather than merging with them: the page has an
  // XObject dictionary, but the Ref form's resources have none.
  EXPECT_EQ(referenced.xobjects, nullptr);
}

// Form 5 calls form 6 by the name Fm1, which is also its own name on the page, and calls itself as
// Again. Only the self-call is skipped, so recursion is judged by the stream object and not by the
// name used.
TEST(Forms, RecursionIsDetectedByIdentity) {
  const auto doc = one_page_document(
      "/Resources << /XObject << /Fm1 5 0 R /Loop 7 0 R >> >>", "/Fm1 Do /Loop Do",
      [](PdfWriter& w) {
        // Form 5 invokes a different form under its own name, and itself under another.
        form(w, 5, "/BBox [0 0 1 1] /Resources << /XObject << /Fm1 6 0 R /Again 5 0 R >> >>",
             "1 1 m S /Fm1 Do /Again Do");
        form(w, 6, "/BBox [0 0 1 1]", "2 2 m S");
        form(w, 7, "/BBox [0 0 1 1] /Resources << /XObject << /Loop 7 0 R >> >>",
             "3 3 m S /Loop Do");
      });
  ASSERT_TRUE(doc);
  InterpreterRun run;
  run_first_page(run, doc);
  std::vector<std::string> figures_and_paths;
  for (const std::string& call : run.calls()) {
    // Keeps only the call name and the XObject or first segment, cutting at the first " (" so
    // boxes and matrices do not enter the comparison.
    if (call.starts_with("begin_figure") || call.starts_with("paint_path")) {
      figures_and_paths.push_back(call.substr(0, call.find(" (")));
    }
  }
  // No second figure opens for Again or for the inner Loop.
  EXPECT_EQ(figures_and_paths, (std::vector<std::string>{
                                   "begin_figure Fm1", "paint_path stroke m(1.0, 1.0)",
                                   "begin_figure Fm1", "paint_path stroke m(2.0, 2.0)",
                                   "begin_figure Loop", "paint_path stroke m(3.0, 3.0)"}));
}

// Im1 is a complete image; NoHeight lacks a Height and Other has a subtype that is neither Image
// nor Form.
TEST(Forms, Images) {
  const auto doc = one_page_document(
      "/Resources << /XObject << /Im1 5 0 R /NoHeight 6 0 R /Other 7 0 R >> >>",
      "/Im1 Do /NoHeight Do /Other Do", [](PdfWriter& w) {
        w.stream(5, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                    "/ColorSpace /DeviceGray", "ab");
        w.stream(6, "/Subtype /Image /Width 2", "ab");
        w.stream(7, "/Subtype /PS /Width 2 /Height 1", "ab");
      });
  ASSERT_TRUE(doc);
  InterpreterRun run;
  run_first_page(run, doc);
  // An image draws inside a figure bracket whose box is the unit square and whose matrix is the
  // identity; the two other XObjects produce no call at all.
  EXPECT_EQ(run.calls(), (std::vector<std::string>{
                             "begin_page 3 (0.0, 0.0, 612.0, 792.0) " + kId, "set_ctm " + kId,
                             "begin_figure Im1 " + kUnit + " " + kId, "render_image Im1",
                             "end_figure Im1", "end_page 3"}));
  ASSERT_EQ(run.device.images.size(), 1u);
  EXPECT_EQ(*run.device.images[0].stream.get("Width"), PDFObject::integer(2));
  // The device gets the image stream itself, raw data included.
  EXPECT_EQ(std::string(as_chars(run.device.images[0].stream.get_rawdata())), "ab");
}

TEST(Forms, InlineImagesContinueTheCountAcrossForms) {
  const auto doc = one_page_document("/Resources << /XObject << /Fm1 5 0 R >> >>",
                                     "BI /W 1 /H 1 ID a EI /Fm1 Do BI /W 1 /H 1 ID c EI",
                                     [](PdfWriter& w) {
                                       // The form's inline image takes the next number after the
                                       // page's first one.
                                       form(w, 5, "/BBox [0 0 1 1]", "BI /W 1 /H 1 ID b EI");
                                     });
  ASSERT_TRUE(doc);
  InterpreterRun run;
  run_first_page(run, doc);
  std::vector<std::string> names;
  for (const auto& image : run.device.images) {
    names.push_back(image.name + ":" + std::string(as_chars(image.stream.get_rawdata())));
  }
  // Each name counts up across the whole page run, forms included, and the data keeps the space
  // before EI.
  EXPECT_EQ(names, (std::vector<std::string>{"inline0:a ", "inline1:b ", "inline2:c "}));
}

class DebugXObj : public ::testing::Test {
 protected:
  // Clears the variable after each test so logging does not carry into the tests that follow.
  void TearDown() override { unsetenv("VELTRIN_DEBUG_XOBJ"); }

  // Sets or clears VELTRIN_DEBUG_XOBJ, then returns everything the first page's run wrote to
  // stderr.
  static std::string stderr_of(const PDFDocument::Ptr& doc, const char* value) {
    if (value == nullptr) {
      unsetenv("VELTRIN_DEBUG_XOBJ");
    } else {
      setenv("VELTRIN_DEBUG_XOBJ", value, 1);
    }
    InterpreterRun run;
    ::testing::internal::CaptureStderr();
    run_first_page(run, doc);
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(DebugXObj, ExactLines) {
  const auto doc = one_page_document(
      "/Resources << /XObject << /Fm1 5 0 R /Im1 6 0 R >> >>",
      "/Missing Do /Im1 Do /Fm1 Do", [](PdfWriter& w) {
        form(w, 5, "/BBox [0 0 1 1] /Resources << /XObject << /Self 5 0 R >> >>",
             "/Self Do");
        w.stream(6, "/Subtype /Image /Width 1 /Height 1", "x");
      });
  ASSERT_TRUE(doc);
  // Every Do logs its name, even an unknown one; a form adds two lines, the second with its
  // content length (eight bytes for "/Self Do"), and a self-invocation is logged as skipped.
  EXPECT_EQ(stderr_of(doc, "1"),
            "Do XObject: Missing\n"
            "Do XObject: Im1\n"
            "Do XObject: Fm1\n"
            "Do Form XObject: Fm1\n"
            "Do Form XObject: Fm1 data len 8\n"
            "Do XObject: Self\n"
            "Skip recursive Form XObject: Self\n");
  EXPECT_EQ(stderr_of(doc, nullptr), "");
  EXPECT_EQ(stderr_of(doc, "true"), "");
  // Only the exact value "1" turns the log on: "true" and "1 " with a trailing space leave stderr
  // empty.
  EXPECT_EQ(stderr_of(doc, "1 "), "");
}

TEST(FormBounds, DeepChainDrawsTheFirstLevelsOnly) {
  // Each form draws one path and invokes the next, so the depth bound alone decides how many paths
  // appear.
  constexpr std::uint32_t kForms = 10'000;
  const auto doc = one_page_document(
      "/Resources << /XObject << /X 10 0 R >> >>", "/X Do", [](PdfWriter& w) {
        for (std::uint32_t k = 0; k < kForms; ++k) {
          const std::uint32_t num = 10 + k;
          form(w, num,
               "/BBox [0 0 1 1] /Resources << /XObject << /X " + std::to_string(num + 1) +
                   " 0 R >> >>",
               "0 0 m 1 1 l S /X Do");
        }
      });
  ASSERT_TRUE(doc);
  InterpreterRun run;
  const auto start = std::chrono::steady_clock::now();
  run_first_page(run, doc);
  // The run must finish within kFinishBound rather than walking all 10,000 levels.
  EXPECT_LT(std::chrono::steady_clock::now() - start, testing::kFinishBound);
  EXPECT_EQ(run.device.paths.size(), limits::kMaxFormDepth);
  // form_runs counts each form run started, here exactly one per level reached.
  EXPECT_EQ(run.interp.form_runs, limits::kMaxFormDepth);
  // The page still closes normally after the chain is cut off.
  EXPECT_EQ(run.calls().back(), "end_page 3");
}

TEST(FormBounds, FanOutStopsAtTheRunBound) {
  // Form k invokes form k + 1 ten times: 10^10 runs without a bound.
  const auto doc = one_page_document(
      "/Resources << /XObject << /X 10 0 R >> >>", "/X Do", [](PdfWriter& w) {
        for (std::uint32_t k = 0; k < 10; ++k) {
          const std::uint32_t num = 10 + k;
          std::string content = "0 0 m 1 1 l S";
          for (int i = 0; i < 10; ++i) content += " /X Do";
          form(w, num,
               "/BBox [0 0 1 1] /Resources << /XObject << /X " + std::to_string(num + 1) +
                   " 0 R >> >>",
               content);
        }
      });
  ASSERT_TRUE(doc);
  InterpreterRun run;
  const auto start = std::chrono::steady_clock::now();
  run_first_page(run, doc);
  EXPECT_LT(std::chrono::steady_clock::now() - start, testing::kFinishBound);
  std::size_t figures = 0;
  for (const std::string& call : run.calls()) figures += call.starts_with("begin_figure");
  // Each form run opens one figure and draws one path, so both counts equal the per-page run
  // bound.
  EXPECT_EQ(figures, limits::kMaxFormRunsPerPage);
  EXPECT_EQ(run.device.paths.size(), limits::kMaxFormRunsPerPage);
  EXPECT_EQ(run.calls().back(), "end_page 3");
}

TEST(ContentBudget, StreamsAndFormsPastThePageBudgetAreLeftOut) {
  // The page names a 14-byte stream twice and then an 18-byte stream drawing a 13-byte form
  // three times: 46 bytes of page content, 13 more per form run.
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents [4 0 R 4 0 R 5 0 R]"
              " /Resources << /XObject << /X 6 0 R >> >> >>");
  w.stream(4, "", "0 0 m 1 1 l S ");
  w.stream(5, "", "/X Do /X Do /X Do ");
  form(w, 6, "/BBox [0 0 10 10]", "2 2 m 3 3 l S");
  auto opened = PDFDocument::new_with_cache(as_bytes(w.finish("/Root 1 0 R")), "", 64);
  ASSERT_TRUE(opened);
  const PDFDocument::Ptr doc = *opened;
  struct Case {
    std::size_t limit;
    std::size_t paths;
  };
  // Each form run costs 13 bytes on top of the page's 46: 72 fits two runs, 59 fits exactly one.
  // At 27 the second stream would make 28, so only the first is decoded.
  const std::vector<Case> cases = {
      {limits::kMaxPageContentBytes, 5},
      {72, 4},  // two form runs fit
      {71, 3},  // the second does not, and none after it is decoded
      {59, 3},
      {46, 2},  // the page's streams fill the budget: no form runs
      {45, 2},  // the third stream would pass it
      {27, 1},  // so would the second
      {0, 0},
  };
  for (const Case& c : cases) {
    InterpreterRun run;
    // The content budget is set per run before the page is processed.
    run.interp.content_limit = c.limit;
    run_first_page(run, doc);
    EXPECT_EQ(run.device.paths.size(), c.paths) << c.limit;
    EXPECT_EQ(run.calls().back(), "end_page 3") << c.limit;
  }
  auto page = PDFPage::get_page_by_index(*doc, 0);
  ASSERT_TRUE(page);
  // Without a limit all three named streams are listed, the repeated one included.
  EXPECT_EQ(PDFPage::parse_contents(page->attrs, *doc).size(), 3u);
  // With a limit of 28 the first two streams (14 + 14) fit exactly and the third is left out.
  EXPECT_EQ(PDFPage::parse_contents(page->attrs, *doc, 28).size(), 2u);
}

TEST(PathBound, SegmentsPastTheBoundAreDropped) {
  // Two short of the bound after the move; a rectangle needs five, so it is dropped whole, and
  // of three more lines two fit. The next path starts from nothing.
  std::string content = "0 0 m ";
  // kMaxPathSegments - 3 lines after the move leave the path two segments short of the bound.
  for (std::size_t i = 0; i + 3 < limits::kMaxPathSegments; ++i) content += "1 1 l ";
  content += "5 5 1 1 re 2 2 l 3 3 l 4 4 l h S 7 7 m 8 8 l S";
  const auto doc = one_page_document("", content);
  ASSERT_TRUE(doc);
  InterpreterRun run;
  run_first_page(run, doc);
  ASSERT_EQ(run.device.paths.size(), 2u);
  const std::vector<PathSegment>& full = run.device.paths[0].path;
  // The h close and the line to (4, 4) were dropped with the rectangle, so the path stops exactly
  // at the bound.
  ASSERT_EQ(full.size(), limits::kMaxPathSegments);
  EXPECT_EQ(full[full.size() - 2], PathSegment::line_to(2, 2));
  EXPECT_EQ(full.back(), PathSegment::line_to(3, 3));
  // After S the segment count starts again from zero, so the short path is kept whole.
  EXPECT_EQ(run.device.paths[1].path,
            (std::vector{PathSegment::move_to(7, 7), PathSegment::line_to(8, 8)}));
}

TEST(NamedProperties, EachResourceDictionaryGivesItsOwnLists) {
  // The page and its form name a list MC0 each; the page's comes back after the form.
  const auto doc = one_page_document(
      "/Resources << /Properties << /MC0 << /MCID 5 >> >> /XObject << /Fm 5 0 R >> >>",
      "/P /MC0 BDC EMC /P /MC0 BDC EMC /Fm Do /P /MC0 BDC EMC", [](PdfWriter& w) {
        // The form's own MC0 names a different list, with MCID 7.
        form(w, 5, "/BBox [0 0 1 1] /Resources << /Properties << /MC0 << /MCID 7 >> >> >>",
             "/P /MC0 BDC EMC");
      });
  ASSERT_TRUE(doc);
  InterpreterRun run;
  run_first_page(run, doc);
  std::vector<std::int64_t> mcids;
  for (const auto& tag : run.device.tags) {
    // Every BDC here names a list the resources in force can resolve.
    ASSERT_TRUE(tag.props.has_value());
    mcids.push_back(*tag.props->at("MCID").int_if());
  }
  // The page's list comes back as soon as the form's run ends.
  EXPECT_EQ(mcids, (std::vector<std::int64_t>{5, 5, 7, 5}));
}

TEST(GraphicsStateBound, SavesPastTheBoundOnlyCount) {
  std::string content;
  // Only the first kMaxGraphicsStateDepth q push a saved state; the rest only raise an overflow
  // count.
  for (int i = 0; i < 5000; ++i) content += "q ";
  content += "2 0 0 2 0 0 cm /Fm1 Do ";
  for (int i = 0; i < 5000; ++i) content += "Q ";
  const auto doc = one_page_document("/Resources << /XObject << /Fm1 5 0 R >> >>", content,
                                     [](PdfWriter& w) {
                                       // The form's two surplus Q find nothing to restore inside
                                       // it and change nothing.
                                       form(w, 5, "/BBox [0 0 1 1]", "q Q Q Q");
                                     });
  ASSERT_TRUE(doc);
  InterpreterRun run;
  run_first_page(run, doc);
  // The page, cm, the form's start, its one balanced Q (the page's count of surplus q does not
  // reach into the form), the form's end; then the 904 counted q are matched without a change,
  // and each of the 4096 saved states is restored.
  const auto& ctms = run.device.ctms;
  ASSERT_EQ(ctms.size(), 5u + limits::kMaxGraphicsStateDepth);
  EXPECT_EQ(ctms[3], (Matrix{2, 0, 0, 2, 0, 0}));
  EXPECT_EQ(ctms[4], (Matrix{2, 0, 0, 2, 0, 0}));
  // The first set_ctm after the counted q comes from restoring a saved state, and each saved state
  // was taken before the cm, so it is the identity.
  EXPECT_EQ(ctms[5], Matrix{});
  EXPECT_TRUE(run.interp.gstack.empty());
  // The overflow count is back to zero once the matching Q have been read.
  EXPECT_EQ(run.interp.gstack_overflow, 0u);
}

}  // namespace
}  // namespace veltrin
