/*
 * Each entry point builds a page interpreter over the given resource manager and device, runs the
 * page through it, and then takes the device's result. The aggregator forms return the LTPage by
 * copy or by move; the arena forms turn a device with no page into a DecodeError whose text names
 * the device.
 */
#include "core/api/process_page.hpp"

#include <optional>
#include <utility>

#include "core/interp/interpreter.hpp"

namespace veltrin {
namespace {

// The interpreter lives for one page only; the device and resource manager outlive it, so the
// result is read from the device afterwards.
template <typename Device>
void interpret(const PDFPage& page, Device& device, PDFResourceManager& rsrcmgr,
               const PDFDocument::Ptr& doc) {
  PDFPageInterpreter<Device> interpreter(rsrcmgr, device);
  interpreter.process_page(page, doc);
}

// Shared by both arena devices; `missing` is the text of the DecodeError returned when the device
// has no page to give.
template <typename Device>
Result<ArenaPage> arena_page(const PDFPage& page, Device& device, PDFResourceManager& rsrcmgr,
                             const PDFDocument::Ptr& doc, const char* missing) {
  interpret(page, device, rsrcmgr, doc);
  std::optional<ArenaPage> result = device.take_result();
  if (!result) return fail(PdfError::decode(missing));
  return std::move(*result);
}

}  // namespace

LTPage process_page(const PDFPage& page, PDFPageAggregator& aggregator,
                    PDFResourceManager& rsrcmgr, const PDFDocument::Ptr& doc) {
  interpret(page, aggregator, rsrcmgr, doc);
  // get_result leaves the aggregator's own page in place, unlike take_result below.
  return aggregator.get_result();
}

LTPage process_page_taking_result(const PDFPage& page, PDFPageAggregator& aggregator,
                                  PDFResourceManager& rsrcmgr, const PDFDocument::Ptr& doc) {
  interpret(page, aggregator, rsrcmgr, doc);
  return aggregator.take_result();
}

Result<ArenaPage> process_page_arena(const PDFPage& page, PDFTableCollector& collector,
                                     PDFResourceManager& rsrcmgr, const PDFDocument::Ptr& doc) {
  return arena_page(page, collector, rsrcmgr, doc, "table collector produced no result");
}

Result<ArenaPage> process_page_arena(const PDFPage& page, PDFPageRecorder& recorder,
                                     PDFResourceManager& rsrcmgr, const PDFDocument::Ptr& doc) {
  return arena_page(page, recorder, rsrcmgr, doc, "page recorder produced no result");
}

}  // namespace veltrin
