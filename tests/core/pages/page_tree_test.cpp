// Walking the page tree, the whole-file scan that replaces it, and the page index.
#include <gtest/gtest.h>

#include <string>

#include "pages_support.hpp"

namespace veltrin {
namespace {

using testing::indexed_ids;
using testing::iterate;
using testing::Objects;
using testing::open_objects;
using testing::Seen;

using Ids = std::vector<std::uint32_t>;

// A minimal page with a 1×1 MediaBox, plus any extra entries.
std::string page(const std::string& extra = "") {
  return "<< /Type /Page /MediaBox [0 0 1 1] " + extra + " >>";
}

// Collects the pageids the iterator saw, and expects that no page failed to build.
Ids ok_ids(const std::vector<Seen>& seen) {
  Ids out;
  for (const Seen& s : seen) {
    EXPECT_EQ(s.error, "");
    out.push_back(s.pageid);
  }
  return out;
}

// The walk goes depth first in kids order. A page met twice is taken once, and a kid that is an
// ancestor on the current path is skipped. A bare integer kid is read as an object number, while
// strings, names, reals and null are skipped. A lower-case /type key is accepted. Nodes of any
// other type, non-dictionaries, missing objects and bad /Kids values are skipped. In the first
// case, kids [5 3] and then 5's kids [4 6] give 4, 6, 3.
TEST(PageTree, WalkOrderAndOddKids) {
  struct Case {
    const char* what;
    Objects objects;
    Ids pages;
  };
  const Case cases[] = {
      {"depth first in kids order",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [5 0 R 3 0 R] >>"},
        {3, page()},
        {4, page()},
        {5, "<< /Type /Pages /Kids [4 0 R 6 0 R] >>"},
        {6, page()}},
       {4, 6, 3}},
      {"a page listed twice is visited once",
       {{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] >>"},
        {3, page()}, {4, page()}},
       {3, 4}},
      {"kids leading back to an ancestor end",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [5 0 R 3 0 R] >>"},
        {3, page()},
        {5, "<< /Type /Pages /Kids [2 0 R 5 0 R 6 0 R] >>"},
        {6, page()}},
       {6, 3}},
      {"integer kids name objects; other kids are skipped",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [12 (x) /P 3.0 null 3 0 R] >>"},
        {3, page()},
        {12, page()}},
       {12, 3}},
      {"kids given by reference",
       {{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids 7 0 R >>"}, {3, page()},
        {7, "[3 0 R]"}},
       {3}},
      {"lower-case type keys are read by the walk",
       {{1, "<< /Pages 2 0 R >>"}, {2, "<< /type /Pages /Kids [3 0 R 4 0 R] >>"},
        {3, "<< /type /Page /MediaBox [0 0 1 1] >>"}, {4, page()}},
       {3, 4}},
      {"unusable nodes are skipped",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 99 0 R 7 0 R 8 0 R] >>"},
        {3, "<< /Type (Page) /MediaBox [0 0 1 1] >>"},
        {4, "<< /Type /Font /MediaBox [0 0 1 1] >>"},
        {5, "[/Type /Page]"},
        {6, "<< /Type /Pages /Kids 9 0 R >>"},
        {7, "<< /Type /Pages /Kids (none) >>"},
        {8, page()},
        {9, "42"}},
       {8}},
  };
  for (const Case& c : cases) {
    auto doc = open_objects(c.objects);
    ASSERT_TRUE(doc) << c.what;
    EXPECT_EQ(ok_ids(iterate(*doc)), c.pages) << c.what;
    EXPECT_EQ(indexed_ids(*doc), c.pages) << c.what;
    // Pages reached by the walk are marked as having inherited entries.
    for (const PageRef& ref : doc->page_index().pages) EXPECT_TRUE(ref.inherited) << c.what;
  }
}

TEST(PageTree, KidsArraysSharedByPagesNodes) {
  // A /Kids array named by several Pages nodes: each naming lists its kids again under the new
  // node, so a kid not yet visited inherits from the later, deeper node.
  struct Case {
    const char* what;
    Objects objects;
    std::vector<std::pair<std::uint32_t, std::int64_t>> pages;  // object number, rotation
  };
  // Case three: array 3 is first read under 20. Object 21 (rotation 90) leads to 22 (rotation
  // 180), which names array 3 again. There 21 is an ancestor and is skipped, and 11 is taken under
  // 22 at 180. Then 13 comes under 21 at 90, and 12 under the root at 0. In the last case, array 3
  // was fully read under 10 before 13 named it again, so 11 keeps rotation 0.
  const Case cases[] = {
      {"a kid naming its own parent's array",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids 3 0 R >>"},
        {3, "[10 0 R 11 0 R 12 0 R]"},
        {10, "<< /Type /Pages /Rotate 90 /Kids 3 0 R >>"},
        {11, page()},
        {12, page()}},
       {{11, 90}, {12, 90}}},
      {"a page before the kid that names the array again",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids 3 0 R >>"},
        {3, "[11 0 R 10 0 R 12 0 R]"},
        {10, "<< /Type /Pages /Rotate 90 /Kids 3 0 R >>"},
        {11, page()},
        {12, page()}},
       {{11, 0}, {12, 90}}},
      {"named again two levels further down",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [20 0 R 12 0 R] >>"},
        {3, "[21 0 R 11 0 R]"},
        {20, "<< /Type /Pages /Kids 3 0 R >>"},
        {21, "<< /Type /Pages /Rotate 90 /Kids [22 0 R 13 0 R] >>"},
        {22, "<< /Type /Pages /Rotate 180 /Kids 3 0 R >>"},
        {11, page()},
        {12, page()},
        {13, page()}},
       {{11, 180}, {13, 90}, {12, 0}}},
      {"named again after it was read to its end",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [10 0 R 13 0 R 12 0 R] >>"},
        {3, "[11 0 R]"},
        {10, "<< /Type /Pages /Kids 3 0 R >>"},
        {13, "<< /Type /Pages /Rotate 180 /Kids 3 0 R >>"},
        {11, page()},
        {12, page()}},
       {{11, 0}, {12, 0}}},
  };
  for (const Case& c : cases) {
    auto doc = open_objects(c.objects);
    ASSERT_TRUE(doc) << c.what;
    std::vector<std::pair<std::uint32_t, std::int64_t>> walked;
    PageIterator it = doc->create_pages();
    while (auto built = it.next()) {
      ASSERT_TRUE(built->has_value()) << c.what;
      walked.emplace_back((*built)->pageid, (*built)->rotate);
    }
    EXPECT_EQ(walked, c.pages) << c.what;
    // The index must list the same pages with the same rotations, so both paths resolve the shared
    // arrays the same way.
    std::vector<std::pair<std::uint32_t, std::int64_t>> indexed;
    for (std::size_t i = 0; i < doc->page_index().len(); ++i) {
      auto built = PDFPage::get_page_by_index(*doc, i);
      ASSERT_TRUE(built.has_value()) << c.what;
      indexed.emplace_back(built->pageid, built->rotate);
    }
    EXPECT_EQ(indexed, c.pages) << c.what;
  }
}

// When the walk yields no page, a scan of the file takes every object whose /Type is Page, in
// object-number order. The order follows the numbers even when objects 4 and 2 come in that order.
// Unlike the walk, the scan skips the lower-case /type key, so object 6 in the first case is not
// found. A Pages dictionary given directly in the catalog is not walked.
TEST(PageTree, FallbackScanWhenTheWalkFindsNothing) {
  struct Case {
    const char* what;
    Objects objects;
    Ids pages;
  };
  const Case cases[] = {
      {"a direct Pages dictionary is not walked",
       {{1, "<< /Pages << /Type /Pages /Kids [5 0 R 3 0 R] /Count 2 >> >>"},
        {3, page()},
        {5, page()},
        {6, "<< /type /Page /MediaBox [0 0 1 1] >>"}},
       {3, 5}},
      {"no Pages entry", {{1, "<< /Type /Catalog >>"}, {4, page()}, {2, page()}}, {2, 4}},
      {"every kid fails to load",
       {{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [98 0 R 99 0 R] >>"},
        {7, page()}},
       {7}},
      {"a tree of Pages nodes only",
       {{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}, {3, page()}}, {3}},
  };
  for (const Case& c : cases) {
    auto doc = open_objects(c.objects);
    ASSERT_TRUE(doc) << c.what;
    EXPECT_EQ(ok_ids(iterate(*doc)), c.pages) << c.what;
    EXPECT_EQ(indexed_ids(*doc), c.pages) << c.what;
    // Pages found by the scan inherit nothing.
    for (const PageRef& ref : doc->page_index().pages) EXPECT_FALSE(ref.inherited) << c.what;
  }
}

TEST(PageTree, TheScanRunsOnlyWhenTheWalkYieldsNoPageAtAll) {
  // The walk's one page fails to build; that still counts as a page, so no scan follows.
  auto doc = open_objects({{1, "<< /Pages 2 0 R /PageLabels << /Nums [0 << /S /D >>] >> >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"},
                           {3, page()},
                           {4, "<< /Type /Page >>"},
                           {5, page()},
                           {9, page()}});
  ASSERT_TRUE(doc);
  // The failed page uses up its label.
  const std::vector<Seen> expected = {{3, "", "1"},
                                      {0, "PDF syntax error: MediaBox missing", std::nullopt},
                                      {5, "", "3"}};
  EXPECT_EQ(iterate(*doc), expected);
  // The index still holds the failed page's object number in its position.
  EXPECT_EQ(indexed_ids(*doc), (Ids{3, 4, 5}));
  auto failed = PDFPage::get_page_by_index(*doc, 1);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "PDF syntax error: MediaBox missing");
}

// The catalog's MediaBox is not given to scanned pages, so object 3 fails. The page count 2 comes
// from the direct Pages dictionary.
TEST(PageTree, FallbackPagesInheritNothing) {
  auto doc = open_objects({{1, "<< /Pages << /Count 2 >> /MediaBox [0 0 5 5] >>"},
                           {3, "<< /Type /Page >>"},
                           {4, page()}});
  ASSERT_TRUE(doc);
  const std::vector<Seen> expected = {{0, "PDF syntax error: MediaBox missing", std::nullopt},
                                      {4, "", std::nullopt}};
  EXPECT_EQ(iterate(*doc), expected);
  EXPECT_EQ(doc->page_count(), 2u);
  auto boxes = doc->page_mediaboxes();
  ASSERT_FALSE(boxes.has_value());
  // page_mediaboxes gives up at the first position without a box, which here is position 0.
  EXPECT_EQ(boxes.error().message(), "PDF syntax error: Page 0 missing mediabox");
}

// The walk order is 3, then 7 (under 5), then 4. Page 7 takes 5's box, the nearest ancestor,
// rather than the catalog's. Page 4 reads its box through a reference to an array with a
// referenced element, giving 612 792 0 0 as written.
TEST(PageIndex, ByPositionAndMediaBoxes) {
  auto doc = open_objects({{1, "<< /Pages 2 0 R /MediaBox [0 0 9 9] >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R 5 0 R 4 0 R] /Count 3 >>"},
                           {3, page()},
                           {4, "<< /Type /Page /MediaBox 6 0 R >>"},
                           {5, "<< /Type /Pages /Kids [7 0 R] /MediaBox [1 1 2 2] >>"},
                           {6, "[612 8 0 R 0 0]"},
                           {7, "<< /Type /Page >>"},
                           {8, "792"}});
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->page_index().len(), 3u);
  auto boxes = doc->page_mediaboxes();
  ASSERT_TRUE(boxes.has_value()) << boxes.error().message();
  EXPECT_EQ(*boxes, (std::vector<Rect>{{0, 0, 1, 1}, {1, 1, 2, 2}, {612, 792, 0, 0}}));
  for (std::size_t i = 0; i < 3; ++i) {
    auto built = PDFPage::get_page_by_index(*doc, i);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->mediabox, (*boxes)[i]);
  }
  // 2^40 checks a position far beyond the end, as well as the first one past it.
  for (std::size_t bad : {std::size_t(3), std::size_t(1) << 40}) {
    auto missing = PDFPage::get_page_by_index(*doc, bad);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "invalid argument: page index out of range");
    EXPECT_EQ(doc->get_page_cached(bad).error().kind(), PdfError::Kind::InvalidArgument);
  }
}

// Position 0 inherits [0 0 1 1]. Position 1's three-number box stops the whole call. Position 2's
// box, a bare integer, is never reached.
TEST(PageIndex, MediaBoxesFailAtTheFirstPageWithoutOne) {
  // The second page's own malformed box is not replaced by the inherited one.
  auto doc = open_objects({{1, "<< /Pages 2 0 R >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /MediaBox [0 0 1 1] >>"},
                           {3, "<< /Type /Page >>"},
                           {4, "<< /Type /Page /MediaBox [0 0 1] >>"},
                           {5, "<< /Type /Page /MediaBox 8 >>"}});
  ASSERT_TRUE(doc);
  auto boxes = doc->page_mediaboxes();
  ASSERT_FALSE(boxes.has_value());
  EXPECT_EQ(boxes.error().message(), "PDF syntax error: Page 1 missing mediabox");
}

// Both count calls give the declared /Count only when it is a non-negative integer stored directly
// in the Pages dictionary; in every other case they give 0. The index always lists the five pages
// found.
TEST(PageCount, DeclaredCountNotPagesFound) {
  struct Case {
    const char* what;
    Objects objects;
    std::uint64_t count;
  };
  const Objects five_pages = {{3, page()}, {4, page()}, {5, page()}, {6, page()}, {7, page()}};
  const auto with = [&](Objects head) {
    head.insert(head.end(), five_pages.begin(), five_pages.end());
    return head;
  };
  // The root Pages node with the five pages as kids and `count` after them.
  const auto root = [](const std::string& count) {
    return "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] " + count + " >>";
  };
  const Case cases[] = {
      {"declared 3", with({{1, "<< /Pages 2 0 R >>"}, {2, root("/Count 3")}}), 3},
      {"negative", with({{1, "<< /Pages 2 0 R >>"}, {2, root("/Count -1")}}), 0},
      {"real", with({{1, "<< /Pages 2 0 R >>"}, {2, root("/Count 5.0")}}), 0},
      {"reference", with({{1, "<< /Pages 2 0 R >>"}, {2, root("/Count 8 0 R")}, {8, "5"}}), 0},
      {"missing", with({{1, "<< /Pages 2 0 R >>"}, {2, root("")}}), 0},
      {"direct Pages", with({{1, "<< /Pages << /Count 4 >> >>"}}), 4},
      {"Pages not a dictionary", with({{1, "<< /Pages 2 0 R >>"}, {2, "[/Count 4]"}}), 0},
      {"no Pages", with({{1, "<< >>"}}), 0},
  };
  for (const Case& c : cases) {
    auto doc = open_objects(c.objects);
    ASSERT_TRUE(doc) << c.what;
    EXPECT_EQ(doc->get_page_count(), c.count) << c.what;
    EXPECT_EQ(doc->page_count(), c.count) << c.what;
    EXPECT_EQ(doc->page_index().len(), 5u) << c.what;
  }
}

// With /Count 3, only the first three pages get labels. Objects 6 and 7 are still listed, but with
// no label, through the iterator, the index and the build by position alike.
TEST(PageCount, LabelsEndAtTheDeclaredCount) {
  auto doc = open_objects({{1, "<< /Pages 2 0 R /PageLabels << /Nums [0 << /S /D >>] >> >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 3 >>"},
                           {3, page()},
                           {4, page()},
                           {5, page()},
                           {6, page()},
                           {7, page()}});
  ASSERT_TRUE(doc);
  const std::vector<Seen> expected = {{3, "", "1"},          {4, "", "2"},
                                      {5, "", "3"},          {6, "", std::nullopt},
                                      {7, "", std::nullopt}};
  EXPECT_EQ(iterate(*doc), expected);
  std::vector<std::optional<std::string>> labels;
  for (const PageRef& ref : doc->page_index().pages) labels.push_back(ref.label);
  EXPECT_EQ(labels, (std::vector<std::optional<std::string>>{"1", "2", "3", {}, {}}));
  EXPECT_EQ(PDFPage::get_page_by_index(*doc, 2)->label, "3");
  EXPECT_EQ(PDFPage::get_page_by_index(*doc, 3)->label, std::nullopt);
}

}  // namespace
}  // namespace veltrin
