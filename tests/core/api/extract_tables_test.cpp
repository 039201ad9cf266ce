// Tables of whole documents and of single pages: geometries per selected page, page order, the
// probe policy on pages with and without ruling lines, page failures, and the same tables
// whatever the caches and the number of threads.
#include <gtest/gtest.h>

#include <oneapi/tbb/global_control.h>

#include <optional>
#include <string>
#include <vector>

#include "core/api/extract_tables.hpp"
#include "support/doc_builder.hpp"
#include "table_fixtures.hpp"

namespace veltrin::testing {
namespace {

using table::PageGeometry;
using table::TableProbePolicy;
using table::TableSettings;
using table::TableText;
using Pages = std::vector<std::vector<TableText>>;

// Builds options that select by page index; the tests show the list is sorted, duplicates and
// indices past the last page dropped, and then capped at maxpages. A maxpages of 0, the default
// here, caps nothing: select({4, 2, 2, 0, 99}) on five pages keeps 0, 2 and 4.
ExtractOptions select(std::vector<std::size_t> page_numbers, std::size_t maxpages = 0) {
  ExtractOptions o;
  o.page_numbers = std::move(page_numbers);
  o.maxpages = maxpages;
  return o;
}

// Leaves page_numbers at its default, which selects every page, so only the cap applies:
// first_pages(2) on five pages expects two geometries.
ExtractOptions first_pages(std::size_t maxpages) {
  ExtractOptions o;
  o.maxpages = maxpages;
  return o;
}

// Turns a result into its error text, or "no error" on success, so EXPECT_EQ compares strings and
// an unexpected success prints as a mismatch instead of reading error() from a value.
std::string message(const auto& result) {
  return result ? "no error" : result.error().message();
}

// Page 0 has text but no lines and page 1 is ruled; only the full-page geometry on page 1 yields
// the grid, since lower_part() leaves the grid outside the area searched.
TEST(ExtractTables, RuledGridOfOnePage) {
  const auto doc = open_document(build_document({kTextOnly, kRuled}));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(extract_tables_for_page_indexed(doc, 1, full_page(), {}, {}),
            std::vector<TableText>{kGrid});
  EXPECT_EQ(extract_tables_for_page_indexed(doc, 0, full_page(), {}, {}),
            std::vector<TableText>{});
  EXPECT_EQ(extract_tables_for_page_indexed(doc, 1, lower_part(), {}, {}),
            std::vector<TableText>{});
  // The options' selection has no say over the page asked for.
  EXPECT_EQ(extract_tables_for_page_indexed(doc, 1, full_page(), select({0}), {}),
            std::vector<TableText>{kGrid});
}

// On two pages index 2 is the first one out of range, and even SIZE_MAX gets the same
// invalid-argument error.
TEST(ExtractTables, OnePageIndexOutOfRange) {
  const auto doc = open_document(build_document({kRuled, kRuled}));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(message(extract_tables_for_page_indexed(doc, 2, full_page(), {}, {})),
            "invalid argument: page index out of range");
  EXPECT_EQ(message(extract_tables_for_page_indexed(doc, SIZE_MAX, full_page(), {}, {})),
            "invalid argument: page index out of range");
}

// The single-page call hands the page to the finder whatever the probe policy, so explicit grid
// lines find the grid on a page that draws none.
TEST(ExtractTables, OnePageIsNeverProbed) {
  const auto doc = open_document(build_document({kTextOnly}));
  ASSERT_NE(doc, nullptr);
  // Always would skip this page in a whole-document call: it draws no line.
  EXPECT_EQ(extract_tables_for_page_indexed(doc, 0, full_page(), {},
                                            policy(TableProbePolicy::Always, explicit_grid())),
            std::vector<TableText>{kGrid});
}

// The number of geometries must equal the number of pages left after selection and cap: three for
// {4, 0, 2}, all five by default, two for first_pages(2), whichever way the counts differ.
TEST(ExtractTables, GeometryCountIsPerSelectedPage) {
  const auto doc = open_document(build_document({kRuled, kRuled, kRuled, kRuled, kRuled}));
  ASSERT_NE(doc, nullptr);
  const ExtractOptions three = select({4, 0, 2});
  EXPECT_EQ(message(extract_tables_with_document_geometries(doc, three, {}, full_pages(2))),
            "decode error: geometry count mismatch: expected 3, got 2");
  EXPECT_EQ(message(extract_tables_with_document_geometries(doc, three, {}, full_pages(5))),
            "decode error: geometry count mismatch: expected 3, got 5");
  EXPECT_EQ(message(extract_tables_with_document_geometries(doc, {}, {}, full_pages(3))),
            "decode error: geometry count mismatch: expected 5, got 3");
  EXPECT_EQ(message(extract_tables_with_document_geometries(doc, first_pages(2), {},
                                                            full_pages(3))),
            "decode error: geometry count mismatch: expected 2, got 3");
}

// Geometries pair with selected pages in ascending order, not the order given, so lower_part()
// falls on page 2 and hides its grid.
TEST(ExtractTables, GeometriesFollowTheSelectedPagesInOrder) {
  const auto doc = open_document(build_document({kRuled, kTextOnly, kRuled, kTextOnly, kRuled}));
  ASSERT_NE(doc, nullptr);
  // Selected: 0, 2, 4 in that order; the second geometry (page 2's) keeps the grid out.
  const auto tables = extract_tables_with_document_geometries(
      doc, select({4, 2, 2, 0, 99}), {}, {full_page(), lower_part(), full_page()});
  EXPECT_EQ(tables, (Pages{{kGrid}, {}, {kGrid}}));

  // The cap applies after sorting: {4, 3, 0} capped at 2 keeps pages 0 and 3, giving the grid and
  // then nothing for the text-only page.
  EXPECT_EQ(extract_tables_with_document_geometries(doc, select({4, 3, 0}, 2), {},
                                                    full_pages(2)),
            (Pages{{kGrid}, {}}));
  EXPECT_EQ(extract_tables_with_document_geometries(doc, {}, {}, full_pages(5)),
            (Pages{{kGrid}, {}, {kGrid}, {}, {kGrid}}));
  // An empty list selects no page, unlike default options, and an index past the last page selects
  // nothing; both take an empty geometry list.
  EXPECT_EQ(extract_tables_with_document_geometries(doc, select({}), {}, {}), Pages{});
  EXPECT_EQ(extract_tables_with_document_geometries(doc, select({7}), {}, {}), Pages{});
}

// A ruled page and a page with the same text but no lines, under each policy: whether the page
// without lines is handed to the finder shows in what the settings find there without lines.
TEST(ExtractTables, ProbePolicyCells) {
  // Reference results come from the single-page call, which never probes, so each case below can
  // show whether the page without lines reached the finder.
  const auto doc = open_document(build_document({kRuled, kTextOnly}));
  ASSERT_NE(doc, nullptr);
  // What the finder makes of the page without lines when it does run, without any probe.
  const auto text_found = extract_tables_for_page_indexed(doc, 1, full_page(), {},
                                                          text_strategy());
  ASSERT_TRUE(text_found.has_value());
  ASSERT_FALSE(text_found->empty());
  const auto ruled_by_text = extract_tables_for_page_indexed(doc, 0, full_page(), {},
                                                             text_strategy());
  ASSERT_TRUE(ruled_by_text.has_value());

  using P = TableProbePolicy;
  struct Case {
    const char* what;
    TableSettings settings;
    Pages expected;
  };
  // Auto skips the page without lines only with the default line strategy; text strategy or
  // explicit lines send it to the finder. Always skips it under every setting, Never processes it
  // under every setting.
  const std::vector<Case> cases = {
      {"Auto, lines: the page without lines is skipped", policy(P::Auto), {{kGrid}, {}}},
      {"Auto, text strategy: processed", policy(P::Auto, text_strategy()),
       {*ruled_by_text, *text_found}},
      {"Auto, explicit lines: processed", policy(P::Auto, explicit_grid()), {{kGrid}, {kGrid}}},
      {"Always, lines", policy(P::Always), {{kGrid}, {}}},
      {"Always, text strategy: skipped", policy(P::Always, text_strategy()),
       {*ruled_by_text, {}}},
      {"Always, explicit lines: skipped", policy(P::Always, explicit_grid()), {{kGrid}, {}}},
      {"Never, lines", policy(P::Never), {{kGrid}, {}}},
      {"Never, text strategy: processed", policy(P::Never, text_strategy()),
       {*ruled_by_text, *text_found}},
      {"Never, explicit lines: processed", policy(P::Never, explicit_grid()),
       {{kGrid}, {kGrid}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(extract_tables_with_document_geometries(doc, {}, c.settings, full_pages(2)),
              c.expected);
  }
}

// Pages 1 and 3 lack a media box; under each policy the whole-document call fails on them, while
// selecting pages 0 and 2 only never touches them.
TEST(ExtractTables, AFailingSelectedPageFailsTheCall) {
  std::vector<TestPage> pages = {kRuled, kRuled, kRuled, kRuled};
  pages[1].missing_mediabox = true;
  pages[3].missing_mediabox = true;
  const auto doc = open_document(build_document(pages));
  ASSERT_NE(doc, nullptr);
  for (const TableProbePolicy p :
       {TableProbePolicy::Auto, TableProbePolicy::Always, TableProbePolicy::Never}) {
    SCOPED_TRACE(static_cast<int>(p));
    EXPECT_EQ(message(extract_tables_with_document_geometries(doc, {}, policy(p), full_pages(4))),
              "PDF syntax error: MediaBox missing");
    EXPECT_EQ(extract_tables_with_document_geometries(doc, select({0, 2}), policy(p),
                                                      full_pages(2)),
              (Pages{{kGrid}, {kGrid}}));
  }
  // The single-page call fails the same way for a page without a media box.
  EXPECT_EQ(message(extract_tables_for_page_indexed(doc, 3, full_page(), {}, {})),
            "PDF syntax error: MediaBox missing");
}

// Stray tokens and unclosed arrays, dictionaries and q before and after the grid still leave the
// grid found, and a page with empty content yields no table rather than an error.
TEST(ExtractTables, BrokenContentDoesNotFail) {
  const TestPage broken{"1 2 3 foo ] >> ) " + grid_lines() + grid_text() + "q q [ << /a"};
  const auto doc = open_document(build_document({broken, {""}}));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(extract_tables_with_document_geometries(doc, {}, policy(TableProbePolicy::Never),
                                                    full_pages(2)),
            (Pages{{kGrid}, {}}));
}

// Every third page from index 1 is text-only, giving the empty list among grids; the same tables
// are expected with no cache, with one thread and across repeated runs.
TEST(ExtractTables, CachesAndThreadsDoNotChangeTheTables) {
  std::vector<TestPage> pages;
  for (int i = 0; i < 40; ++i) pages.push_back(i % 3 == 1 ? kTextOnly : kRuled);
  const std::string bytes = build_document(pages);
  const auto cached = open_document(bytes, 1024);
  const auto uncached = open_document(bytes, 0);
  ASSERT_NE(cached, nullptr);
  ASSERT_NE(uncached, nullptr);
  Pages expected;
  for (int i = 0; i < 40; ++i) {
    expected.push_back(i % 3 == 1 ? std::vector<TableText>{} : std::vector<TableText>{kGrid});
  }
  ExtractOptions no_caching;
  no_caching.caching = false;
  EXPECT_EQ(extract_tables_with_document_geometries(uncached, no_caching, {}, full_pages(40)),
            expected);
  {
    // The limit of one thread holds only while this object lives, so the block ends it before the
    // runs below.
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    EXPECT_EQ(extract_tables_with_document_geometries(cached, {}, {}, full_pages(40)), expected);
  }
  // Five runs on the same cached document check that cache state kept between calls does not
  // change the tables.
  for (int run = 0; run < 5; ++run) {
    EXPECT_EQ(extract_tables_with_document_geometries(cached, {}, {}, full_pages(40)), expected)
        << run;
  }
}

}  // namespace
}  // namespace veltrin::testing
