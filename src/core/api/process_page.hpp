// One page through the interpreter and a recording device: the single-page operations that every
// whole-document call and stream is built from.
#pragma once

#include "core/converter/page_devices.hpp"
#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "core/error/error.hpp"
#include "core/interp/resource_manager.hpp"
#include "core/layout/arena_records.hpp"
#include "core/layout/container.hpp"

namespace veltrin {

// Interprets the page into the aggregator and returns a copy of its result; the aggregator
// keeps its own. Broken content does not fail: what cannot be used is skipped. The document
// resolves the page's indirect objects.
LTPage process_page(const PDFPage& page, PDFPageAggregator& aggregator,
                    PDFResourceManager& rsrcmgr, const PDFDocument::Ptr& doc);

// The same, the result moved out of the aggregator instead of copied, for callers that are done
// with the aggregator.
LTPage process_page_taking_result(const PDFPage& page, PDFPageAggregator& aggregator,
                                  PDFResourceManager& rsrcmgr, const PDFDocument::Ptr& doc);

// Interprets the page into the collector and takes its arena page, which stays valid until the
// collector's arena is reset. DecodeError "table collector produced no result" when no page
// ended.
Result<ArenaPage> process_page_arena(const PDFPage& page, PDFTableCollector& collector,
                                     PDFResourceManager& rsrcmgr, const PDFDocument::Ptr& doc);
// The same through the recorder; DecodeError "page recorder produced no result" when no page
// ended.
Result<ArenaPage> process_page_arena(const PDFPage& page, PDFPageRecorder& recorder,
                                     PDFResourceManager& rsrcmgr, const PDFDocument::Ptr& doc);

}  // namespace veltrin
