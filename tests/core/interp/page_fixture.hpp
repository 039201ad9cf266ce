// One-page documents written by the test PDF writer, and a run of the interpreter over them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "interp/interp_support.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin::testing {

// Objects 1 to 4 are the catalog, the page tree, the page (with `page_entries` added, and a
// US Letter media box unless they give one) and its content stream; `more` adds the rest.
inline PDFDocument::Ptr one_page_document(std::string_view page_entries, std::string_view content,
                                          const std::function<void(PdfWriter&)>& more = {}) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string entries(page_entries);
  if (entries.find("/MediaBox") == std::string::npos) entries += " /MediaBox [0 0 612 792]";
  w.object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + entries + " >>");
  w.stream(4, "", content);
  if (more) more(w);
  auto doc = PDFDocument::new_with_cache(as_bytes(w.finish("/Root 1 0 R")), "", 64);
  return doc ? *doc : nullptr;
}

// A form XObject stream with the given extra dictionary entries.
inline void form(PdfWriter& w, std::uint32_t num, std::string_view entries,
                 std::string_view content) {
  w.stream(num, "/Type /XObject /Subtype /Form " + std::string(entries), content);
}

// Runs the document's first page, with the resource manager caching or not.
inline void run_first_page(InterpreterRun& run, const PDFDocument::Ptr& doc) {
  auto page = PDFPage::get_page_by_index(*doc, 0);
  if (!page) {
    ADD_FAILURE() << "no first page: " << page.error().message();
    return;
  }
  run.interp.process_page(*page, doc);
}

}  // namespace veltrin::testing
