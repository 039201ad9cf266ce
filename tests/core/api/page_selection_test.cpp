// Which pages a whole-document call keeps: page numbers in any order and with repetitions,
// the page limit, and which page-tree failures matter.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/api/page_order.hpp"
#include "support/doc_builder.hpp"

namespace veltrin::testing {
namespace {

// Page numbers are zero-based positions; nullopt means every page and a maxpages of 0 means no
// limit.
ExtractOptions options(std::optional<std::vector<std::size_t>> page_numbers, std::size_t maxpages) {
  ExtractOptions o;
  o.page_numbers = std::move(page_numbers);
  o.maxpages = maxpages;
  return o;
}

// Pages with empty content and a MediaBox, so no page-tree failure can arise.
std::vector<TestPage> plain_pages(std::size_t n) {
  return std::vector<TestPage>(n, TestPage{"", false});
}

using Numbers = std::optional<std::vector<std::size_t>>;

// expected holds the kept positions in the order they are returned.
struct SelectionCase {
  const char* what;
  Numbers page_numbers;
  std::size_t maxpages;
  std::vector<std::size_t> expected;
};

// One static table serves both tests, so the order built without walking the tree and the walked
// pages are held to the same answers.
const std::vector<SelectionCase>& six_page_cases() {
  static const std::vector<SelectionCase> cases = {
      {"all pages", std::nullopt, 0, {0, 1, 2, 3, 4, 5}},
      {"unordered, repeated and out of range", std::vector<std::size_t>{5, 1, 1, 99}, 0, {1, 5}},
      {"the same with a limit of one", std::vector<std::size_t>{5, 1, 1, 99}, 1, {1}},
      {"an empty list keeps nothing", std::vector<std::size_t>{}, 0, {}},
      {"a limit alone", std::nullopt, 2, {0, 1}},
      {"a limit beyond the page count", std::nullopt, 10, {0, 1, 2, 3, 4, 5}},
      {"only positions beyond the page count", std::vector<std::size_t>{6, 7}, 0, {}},
  };
  return cases;
}

TEST(PageSelection, BuildPageOrder) {
  const auto doc = open_document(build_document(plain_pages(6)));
  ASSERT_NE(doc, nullptr);
  for (const SelectionCase& c : six_page_cases()) {
    SCOPED_TRACE(c.what);
    // build_page_order returns the positions directly, without a Result, so it cannot report
    // page-tree failures.
    EXPECT_EQ(build_page_order(*doc, options(c.page_numbers, c.maxpages)), c.expected);
  }
}

TEST(PageSelection, WalkingThePageTreeKeepsTheSamePositions) {
  const auto doc = open_document(build_document(plain_pages(6)));
  ASSERT_NE(doc, nullptr);
  for (const SelectionCase& c : six_page_cases()) {
    SCOPED_TRACE(c.what);
    // select_pages walks the page tree and yields position and page pairs, or the first failure
    // among the kept pages.
    auto pages = select_pages(*doc, options(c.page_numbers, c.maxpages));
    ASSERT_TRUE(pages.has_value());
    std::vector<std::size_t> positions;
    for (const auto& [position, page] : *pages) {
      positions.push_back(position);
      // Page objects are numbered 10, 12, 14, ... in page order.
      EXPECT_EQ(page.pageid, 10 + 2 * position);
    }
    EXPECT_EQ(positions, c.expected);
  }
}

// Page 2 is the only broken page; whether a case fails depends only on whether position 2 is kept.
TEST(PageSelection, APageTreeFailureCountsOnlyWhereThePageIsKept) {
  std::vector<TestPage> pages = plain_pages(5);
  pages[2].missing_mediabox = true;
  const auto doc = open_document(build_document(pages));
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* what;
    Numbers page_numbers;
    std::size_t maxpages;
    bool fails;
  };
  const std::vector<Case> cases = {
      {"every page", std::nullopt, 0, true},
      {"the broken page selected", std::vector<std::size_t>{4, 2}, 0, true},
      {"the broken page not selected", std::vector<std::size_t>{0, 1, 3, 4}, 0, false},
      {"the limit reached before it", std::nullopt, 2, false},
      {"the limit reached at it", std::nullopt, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = select_pages(*doc, options(c.page_numbers, c.maxpages));
    // A case fails exactly when it was expected to.
    EXPECT_EQ(!result.has_value(), c.fails);
    if (!result) {
      EXPECT_EQ(result.error().message(), "PDF syntax error: MediaBox missing");
    }
  }
}

}  // namespace
}  // namespace veltrin::testing
