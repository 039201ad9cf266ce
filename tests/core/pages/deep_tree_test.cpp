// Trees whose depth comes from the file: walked, looked up and released without recursion.
#include <gtest/gtest.h>

#include <string>

#include "pages_support.hpp"

namespace veltrin {
namespace {

TEST(DeepPageTree, HundredThousandLevelsFinish) {
  constexpr std::uint32_t kLevels = 100'000;
  testing::PdfWriter w;
  w.object(1, "<< /Pages 2 0 R /MediaBox [0 0 7 7] >>");
  for (std::uint32_t n = 2; n < kLevels + 2; ++n) {
    std::string body = "<< /Type /Pages /Kids [" + std::to_string(n + 1) + " 0 R]";
    if (n == 500) body += " /Rotate -90 /Resources << /Font << >> >>";
    w.object(n, body + " >>");
  }
  w.object(kLevels + 2, "<< /Type /Page >>");
  const std::string text = w.finish("/Root 1 0 R");
  {
    auto doc = PDFDocument::new_with_cache(as_bytes(text), "", 1024);
    ASSERT_TRUE(doc.has_value());
    auto seen = testing::iterate(**doc);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].pageid, kLevels + 2);
    EXPECT_EQ(seen[0].error, "");

    auto page = (*doc)->get_page_cached(0);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ((*page)->mediabox, (Rect{0, 0, 7, 7}));
    EXPECT_EQ((*page)->rotate, 270);
    EXPECT_EQ((*page)->resources.size(), 1u);
    EXPECT_EQ((*doc)->page_mediaboxes().value(), std::vector<Rect>{(Rect{0, 0, 7, 7})});
  }  // the document, its index and the chain of inherited levels are released here
}

TEST(DeepPageTree, OneKidsArrayNamedByEveryKidFinishes) {
  // 50,000 Pages nodes, each naming the array that lists them all: read naively that is 2.5e9
  // kids on the stack, tens of gigabytes from a 4 MB file.
  constexpr std::uint32_t kNodes = 50'000;
  testing::PdfWriter w;
  w.object(1, "<< /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids 3 0 R >>");
  std::string kids = "[";
  for (std::uint32_t i = 0; i < kNodes; ++i) kids += std::to_string(10 + i) + " 0 R ";
  w.object(3, kids + "4 0 R]");
  w.object(4, "<< /Type /Page /MediaBox [0 0 1 1] >>");
  for (std::uint32_t i = 0; i < kNodes; ++i) {
    w.object(10 + i, "<< /Type /Pages /Kids 3 0 R >>");
  }
  const std::string text = w.finish("/Root 1 0 R");
  auto doc = PDFDocument::new_with_cache(as_bytes(text), "", 1024);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(testing::iterate(**doc), (std::vector<testing::Seen>{{4, "", std::nullopt}}));
  EXPECT_EQ(testing::indexed_ids(**doc), std::vector<std::uint32_t>{4});
}

TEST(DeepPageTree, LongChainsOfLevelsLookUpAndReleaseIteratively) {
  PDFDict with_box = {{"MediaBox", PDFObject::integer(1)}};
  InheritedNode::Ptr node = InheritedNode::from_dict(nullptr, with_box);
  InheritedNode::Ptr middle;
  for (int i = 0; i < 1'000'000; ++i) {
    node = InheritedNode::from_dict(std::move(node), PDFDict{});
    if (i == 500'000) middle = node;
  }
  EXPECT_EQ(node->resolve_mediabox(), PDFObject::integer(1));
  EXPECT_EQ(node->resolve_rotate(), std::nullopt);
  PDFDict attrs;
  InheritedNode::apply_to(*node, attrs);
  EXPECT_EQ(attrs.size(), 1u);
  // Dropping the leaf releases the levels below the shared middle one; the rest stays alive.
  node.reset();
  EXPECT_EQ(middle->resolve_mediabox(), PDFObject::integer(1));
  middle.reset();
}

}  // namespace
}  // namespace veltrin
