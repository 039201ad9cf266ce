// Layout pages one at a time, in page order, while the pages behind them are still being
// analysed in parallel; and the whole-document page list built on that stream.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "core/api/options.hpp"
#include "core/document/catalog.hpp"
#include "core/error/error.hpp"
#include "core/layout/container.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

template <typename T>
class OrderedResults;

// The receiving end of a page stream. Its worker threads run on their own: nothing waits for
// them, and they end when the pages are done, when the stream fails, or once the stream is
// destroyed (destroying it stops them; pages they were still analysing are dropped). Workers
// stay at most a channel's worth of pages (50) ahead of the caller, so a slow caller holds
// memory for those pages only. Move-only; `next` must not be called from two threads at once.
class PageStream {
 public:
  explicit PageStream(std::unique_ptr<OrderedResults<LTPage>> results);
  PageStream(PageStream&&) noexcept;
  PageStream& operator=(PageStream&&) noexcept;
  ~PageStream();

  // The next selected page in page order; nothing once every selected page was handed out, or
  // after an error. A page's error is handed out once, in its place, and ends the stream; a
  // page that no worker delivered ends it with DecodeError "page {index} was not processed".
  std::optional<Result<LTPage>> next();

 private:
  std::unique_ptr<OrderedResults<LTPage>> results_;
};

// Opens a document over a copy of `data` with the options' password and object-cache choice
// and streams its selected pages. The data must begin with "%PDF-" and be at least 8 bytes
// long, else SyntaxError "Invalid PDF header"; the document's own error when it cannot be
// opened. Absent options are the defaults.
Result<PageStream> extract_pages_stream(ByteView data,
                                        const std::optional<ExtractOptions>& options = {});

// Streams the selected pages of an open document (the options' password is not used). Layout
// analysis always runs, with the options' parameters or the defaults; each page's id is its
// 0-based position + 1. Fails only when no thread can be started (DecodeError with the
// system's text).
Result<PageStream> extract_pages_stream_from_doc(PDFDocument::Ptr doc,
                                                 const ExtractOptions& options);

// Every selected page of an open document, in page order, through a page stream over that same
// document (so its password and caches are the ones it was opened with; the options' password
// is not used). The first failing page in page order fails the call with its error.
Result<std::vector<LTPage>> extract_pages_with_document(const PDFDocument::Ptr& doc,
                                                        const ExtractOptions& options);

}  // namespace veltrin
