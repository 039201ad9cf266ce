// Whole documents to text: page order, fonts, broken content, page-tree failures, selection,
// and the same text on one thread and on all.
#include <gtest/gtest.h>

#include <oneapi/tbb/global_control.h>

#include <optional>
#include <string>
#include <vector>

#include "core/api/extract_text.hpp"
#include "support/doc_builder.hpp"

namespace veltrin::testing {
namespace {

// Builds the options the tests pass: no page numbers means every page, and a maxpages of 0 puts no
// limit on them, as the unrestricted calls below show.
ExtractOptions select(std::optional<std::vector<std::size_t>> page_numbers = std::nullopt,
                      std::size_t maxpages = 0) {
  ExtractOptions o;
  o.page_numbers = std::move(page_numbers);
  o.maxpages = maxpages;
  return o;
}

// Page i says "Page<i>" in F1, then a word in F2 and one in F3 further down.
std::vector<TestPage> numbered_pages(std::size_t n) {
  std::vector<TestPage> pages;
  for (std::size_t i = 0; i < n; ++i) {
    pages.push_back({text_line("Page" + std::to_string(i), 700, "F1") +
                     text_line("Times", 600, "F2") + text_line("Courier", 500, "F3")});
  }
  return pages;
}

// Expected text of page i from numbered_pages: each of the three lines is followed by a blank
// line, and the page ends with a form feed.
std::string page_text(std::size_t i) {
  return "Page" + std::to_string(i) + "\n\nTimes\n\nCourier\n\n\f";
}

// Folds a failure into "error: " plus its message, so one EXPECT_EQ compares a success and a
// failure alike.
std::string extract(const PDFDocument::Ptr& doc, const ExtractOptions& options = {}) {
  Result<std::string> text = extract_text_with_document(doc, options);
  if (!text) return "error: " + text.error().message();
  return *text;
}

TEST(ExtractText, PagesInOrderWithSeveralFonts) {
  const auto doc = open_document(build_document(numbered_pages(3)));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(extract(doc), page_text(0) + page_text(1) + page_text(2));
}

TEST(ExtractText, EmptyAndBrokenPagesAreStillWritten) {
  std::vector<TestPage> pages = {
      {""},
      {"1 2 3 foo ] >> ) BT /F1 12 Tf 72 700 Td (Ok) Tj ET q q q [ << /a"},
      {"BT /F1 12 Tf 72 700 Td (Last) Tj ET"},
  };
  const auto doc = open_document(build_document(pages));
  ASSERT_NE(doc, nullptr);
  // Every page still ends with its form feed: the empty page gives only "\f", and the broken page
  // keeps its one readable line despite the junk around it.
  EXPECT_EQ(extract(doc), "\fOk\n\n\fLast\n\n\f");
}

TEST(ExtractText, APageTreeFailureFailsOnlyWhenThePageIsSelected) {
  std::vector<TestPage> pages = numbered_pages(5);
  pages[2].missing_mediabox = true;
  const auto doc = open_document(build_document(pages));
  ASSERT_NE(doc, nullptr);
  // With no selection page 2 is read, so its missing MediaBox fails the whole call instead of
  // yielding the other pages.
  EXPECT_EQ(extract(doc), "error: PDF syntax error: MediaBox missing");
  EXPECT_EQ(extract(doc, select(std::vector<std::size_t>{4, 2})),
            "error: PDF syntax error: MediaBox missing");
  EXPECT_EQ(extract(doc, select(std::vector<std::size_t>{0, 3})), page_text(0) + page_text(3));
  // A limit of two stops at pages 0 and 1, so page 2 is never reached and the call succeeds.
  EXPECT_EQ(extract(doc, select(std::nullopt, 2)), page_text(0) + page_text(1));
}

TEST(ExtractText, PageNumbersAndLimit) {
  const auto doc = open_document(build_document(numbered_pages(6)));
  ASSERT_NE(doc, nullptr);
  // Pages come out in page order, the repeated 1 only once, and 99 is dropped as beyond the six
  // pages: pages 1 and 5.
  EXPECT_EQ(extract(doc, select(std::vector<std::size_t>{5, 1, 1, 99})),
            page_text(1) + page_text(5));
  // The limit applies after sorting, so it keeps page 1, not 5, which came first in the list.
  EXPECT_EQ(extract(doc, select(std::vector<std::size_t>{5, 1, 1, 99}, 1)), page_text(1));
  // An empty list keeps nothing, unlike no list at all.
  EXPECT_EQ(extract(doc, select(std::vector<std::size_t>{})), "");
  EXPECT_EQ(extract(doc, select(std::vector<std::size_t>{42})), "");
}

TEST(ExtractText, CachesOffGiveTheSameText) {
  const std::string bytes = build_document(numbered_pages(4));
  // 1024 and 0 are the values cache_capacity gives for caching on and off.
  const auto cached = open_document(bytes, 1024);
  const auto uncached = open_document(bytes, 0);
  ExtractOptions no_font_cache;
  no_font_cache.caching = false;
  EXPECT_EQ(extract(uncached, no_font_cache), extract(cached));
}

TEST(ExtractText, OneThreadAndAllThreadsGiveTheSameText) {
  const auto doc = open_document(build_document(numbered_pages(64)));
  ASSERT_NE(doc, nullptr);
  std::string expected;
  for (std::size_t i = 0; i < 64; ++i) expected += page_text(i);
  {
    // Caps TBB at one worker until this object is destroyed at the closing brace.
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    EXPECT_EQ(extract(doc), expected);
  }
  // Ten runs at full parallelism, each labelled with its run number, to catch output that depends
  // on how pages are scheduled.
  for (int run = 0; run < 10; ++run) EXPECT_EQ(extract(doc), expected) << run;
}

}  // namespace
}  // namespace veltrin::testing
