// The table stream: one geometry per document page, pages in page order with their indices,
// pages the probe policy skips, the first error ending the stream, and the same tables as the
// whole-document call.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/api/extract_tables.hpp"
#include "core/api/stream_hooks.hpp"
#include "core/api/table_stream.hpp"
#include "stream_support.hpp"
#include "support/doc_builder.hpp"
#include "table_fixtures.hpp"

namespace veltrin::testing {
namespace {

using table::TableProbePolicy;
using table::TableText;

// One item the stream yields, in a form that compares with ==. An error keeps only its message,
// with page index 0 and no tables.
struct Yielded {
  std::size_t page_index = 0;
  std::vector<TableText> tables;
  std::string error;
  bool operator==(const Yielded&) const = default;
};

// Pulls until next() returns nothing. Errors are recorded without stopping the loop, so the
// expected lists show whether the stream itself ends after an error.
std::vector<Yielded> drain(TableStream& stream) {
  std::vector<Yielded> out;
  while (std::optional<Result<PageTables>> item = stream.next()) {
    if (*item) {
      out.push_back({(*item)->page_index, (*item)->tables, ""});
    } else {
      out.push_back({0, {}, item->error().message()});
    }
  }
  return out;
}

// The numbers are zero-based page indices: {1, 4, 8} yields the pages at indices 1, 4 and 8.
ExtractOptions pages(std::vector<std::size_t> numbers) {
  ExtractOptions options;
  options.page_numbers = std::move(numbers);
  return options;
}

// Ruled pages at even indices, the same text without lines at odd ones.
std::vector<TestPage> alternating(std::size_t count) {
  std::vector<TestPage> out;
  // Under Auto the even pages yield the grid and the odd ones are skipped for having no ruling
  // lines.
  for (std::size_t i = 0; i < count; ++i) out.push_back(i % 2 == 0 ? kRuled : kTextOnly);
  return out;
}

TEST(TableStream, OneGeometryPerDocumentPageNotPerSelectedPage) {
  const PDFDocument::Ptr doc = open_document(build_document(alternating(10)));
  const ExtractOptions three = pages({1, 4, 8});
  // 3 (the selection's size), 0 and 11 all fail, because the count must equal the document's 10
  // pages.
  for (std::size_t given : {3, 0, 11}) {
    const Result<TableStream> stream =
        extract_tables_stream_from_doc_with_geometries(doc, three, {}, full_pages(given));
    ASSERT_FALSE(stream.has_value());
    EXPECT_EQ(stream.error().message(), "decode error: geometry count mismatch: expected 10, got " +
                                            std::to_string(given));
  }
  Result<TableStream> stream =
      extract_tables_stream_from_doc_with_geometries(doc, three, {}, full_pages(10));
  ASSERT_TRUE(stream.has_value());
  // Each page takes the geometry at its own index: page 4's keeps the grid out.
  std::vector<table::PageGeometry> geometries = full_pages(10);
  geometries[4] = lower_part();
  stream = extract_tables_stream_from_doc_with_geometries(doc, three, {}, geometries);
  ASSERT_TRUE(stream.has_value());
  // Page 1 is text-only and skipped. Page 4 is ruled, but its geometry keeps the grid out. Page 8
  // finds the grid.
  EXPECT_EQ(drain(*stream), (std::vector<Yielded>{{1, {}, ""}, {4, {}, ""}, {8, {kGrid}, ""}}));
}

TEST(TableStream, PagesInOrderAndSkippedPagesInTheirPlace) {
  const PDFDocument::Ptr doc = open_document(build_document(alternating(10)));
  // Under Auto the text-only pages are skipped: an empty list in their place.
  std::vector<Yielded> expected;
  for (std::size_t i = 0; i < 10; ++i) {
    expected.push_back({i, i % 2 == 0 ? std::vector<TableText>{kGrid} : std::vector<TableText>{},
                        ""});
  }
  for (std::size_t threads : {1, 4}) {
    StreamHooks hooks = probed(threads);
    // Indices 0, 3, 6 and 9 are held back 3 ms. With four threads, later pages can finish first,
    // so the order must come from the stream, not from timing.
    hooks.page_delay = [](std::size_t index) {
      return std::chrono::microseconds(index % 3 == 0 ? 3000 : 0);
    };
    Result<TableStream> stream = extract_tables_stream_from_doc_with_geometries_internal(
        doc, {}, {}, full_pages(10), hooks);
    ASSERT_TRUE(stream.has_value());
    EXPECT_EQ(drain(*stream), expected);
    // An exhausted stream stays exhausted.
    EXPECT_FALSE(stream->next().has_value());
    // The probe counts live worker threads; every one has to end once the stream is drained.
    EXPECT_TRUE(threads_gone(hooks));
  }

  // The same as the whole-document call under each policy, the explicit grid finding the
  // letters wherever a page is processed.
  for (TableProbePolicy p : {TableProbePolicy::Auto, TableProbePolicy::Always,
                             TableProbePolicy::Never}) {
    // With explicit lines, Auto processes the text-only pages, Always skips them and Never
    // processes them. Under each policy the stream must match the whole-document result page by
    // page.
    const table::TableSettings settings = policy(p, explicit_grid());
    const auto whole = extract_tables_with_document_geometries(doc, {}, settings, full_pages(10));
    ASSERT_TRUE(whole.has_value());
    Result<TableStream> stream =
        extract_tables_stream_from_doc_with_geometries(doc, {}, settings, full_pages(10));
    ASSERT_TRUE(stream.has_value());
    std::vector<Yielded> same;
    for (std::size_t i = 0; i < 10; ++i) same.push_back({i, (*whole)[i], ""});
    EXPECT_EQ(drain(*stream), same) << static_cast<int>(p);
  }
}

TEST(TableStream, EmptySelectionEndsAtOnce) {
  const PDFDocument::Ptr doc = open_document(build_document(alternating(4)));
  // An empty list and a list of indices past the end (4 and 70 on a four-page document) both end
  // at once without starting any page.
  for (const ExtractOptions& options : {pages({}), pages({4, 70})}) {
    StreamHooks hooks = probed(4);
    Result<TableStream> stream = extract_tables_stream_from_doc_with_geometries_internal(
        doc, options, {}, full_pages(4), hooks);
    ASSERT_TRUE(stream.has_value());
    EXPECT_FALSE(stream->next().has_value());
    EXPECT_FALSE(stream->next().has_value());
    EXPECT_TRUE(threads_gone(hooks));
    EXPECT_EQ(hooks.probe->pages_started.load(), 0U);
  }
}

TEST(TableStream, AFailingPageEndsTheStream) {
  std::vector<TestPage> doc_pages = alternating(8);
  doc_pages[3].missing_mediabox = true;
  const PDFDocument::Ptr doc = open_document(build_document(doc_pages));
  Result<TableStream> stream =
      extract_tables_stream_from_doc_with_geometries(doc, {}, {}, full_pages(8));
  ASSERT_TRUE(stream.has_value());
  // Pages 0 to 2 arrive, then page 3's lookup error ends the stream. Pages 4 to 7 are never
  // yielded.
  EXPECT_EQ(drain(*stream),
            (std::vector<Yielded>{{0, {kGrid}, ""},
                                  {1, {}, ""},
                                  {2, {kGrid}, ""},
                                  {0, {}, "PDF syntax error: MediaBox missing"}}));
  EXPECT_FALSE(stream->next().has_value());

  // A page no worker delivered.
  StreamHooks hooks = probed(3);
  // The worker ends at index 2, so page 2 never arrives, and the stream reports it after pages 0
  // and 1.
  hooks.end_worker_at = [](std::size_t index) { return index == 2; };
  stream = extract_tables_stream_from_doc_with_geometries_internal(doc, {}, {}, full_pages(8),
                                                                   hooks);
  ASSERT_TRUE(stream.has_value());
  EXPECT_EQ(drain(*stream), (std::vector<Yielded>{
                                {0, {kGrid}, ""},
                                {1, {}, ""},
                                {0, {}, "decode error: page 2 was not processed"}}));
  EXPECT_TRUE(threads_gone(hooks));
}

}  // namespace
}  // namespace veltrin::testing
