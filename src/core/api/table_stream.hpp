// The tables of a document's selected pages one page at a time, in page order, while the pages
// behind them are still being processed in parallel.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "core/api/options.hpp"
#include "core/document/catalog.hpp"
#include "core/error/error.hpp"
#include "core/layout/table/settings.hpp"
#include "core/layout/table/table.hpp"

namespace veltrin {

template <typename T>
class OrderedResults;

// One page's tables with the page's 0-based index in the document.
struct PageTables {
  std::size_t page_index = 0;
  std::vector<table::TableText> tables;
  bool operator==(const PageTables&) const = default;
};

// The receiving end of a table stream; the same life and limits as PageStream.
class TableStream {
 public:
  explicit TableStream(std::unique_ptr<OrderedResults<std::vector<table::TableText>>> results);
  TableStream(TableStream&&) noexcept;
  TableStream& operator=(TableStream&&) noexcept;
  ~TableStream();

  // The next selected page's tables in page order; nothing at the end or after an error. A
  // page's error is handed out once, in its place, and ends the stream; a page that no worker
  // delivered ends it with DecodeError "page {index} was not processed".
  std::optional<Result<PageTables>> next();

 private:
  std::unique_ptr<OrderedResults<std::vector<table::TableText>>> results_;
};

// Streams the tables of the selected pages of an open document (the options' password is not
// used). `geometries` holds one entry per page of the document, selected or not, indexed by
// the page's index: DecodeError "geometry count mismatch: expected {page count}, got {given}"
// otherwise, before any thread starts. Every page is probed for ruling lines; a page the
// settings' probe policy skips gives an empty table list in its place.
Result<TableStream> extract_tables_stream_from_doc_with_geometries(
    PDFDocument::Ptr doc, const ExtractOptions& options, const table::TableSettings& settings,
    std::vector<table::PageGeometry> geometries);

}  // namespace veltrin
