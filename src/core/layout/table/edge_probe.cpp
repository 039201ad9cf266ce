/*
 * Runs the page once through an interpreter whose device is a fresh edge probe, then returns what
 * the probe recorded.
 */
#include "core/layout/table/edge_probe.hpp"

#include "core/interp/interpreter.hpp"

namespace veltrin {

bool page_has_edges(const PDFPage& page, const PDFDocument::Ptr& doc, bool caching) {
  PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(caching);
  PDFEdgeProbe probe;
  PDFPageInterpreter<PDFEdgeProbe> interpreter(rsrcmgr, probe);
  interpreter.process_page(page, doc);
  return probe.has_edges();
}

}  // namespace veltrin
