// Whole test documents: pages with their content streams over a few standard fonts, written by
// the in-test PDF writer, and opened.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/document/catalog.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin::testing {

struct TestPage {
  std::string content;
  // A page without a media box of its own fails in the page tree (the tree gives none).
  bool missing_mediabox = false;
};

// Fonts F1 (Helvetica), F2 (Times-Roman) and F3 (Courier-Bold) in every page's resources.
inline std::string build_document(const std::vector<TestPage>& pages) {
  PdfWriter w;
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                  " >>");
  w.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  w.object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  w.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const auto num = static_cast<std::uint32_t>(10 + 2 * i);
    std::string page = "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(num + 1) +
                       " 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R >> >>";
    if (!pages[i].missing_mediabox) page += " /MediaBox [0 0 612 792]";
    w.object(num, page + " >>");
    w.stream(num + 1, "", pages[i].content);
  }
  return w.finish("/Root 1 0 R");
}

inline PDFDocument::Ptr open_document(const std::string& bytes, std::size_t cache = 1024) {
  auto doc = PDFDocument::new_with_cache(as_bytes(bytes), "", cache);
  if (!doc) return nullptr;
  return *doc;
}

// One line of text in font F1 at (72, y).
inline std::string text_line(const std::string& text, double y = 700, const char* font = "F1") {
  return std::string("BT /") + font + " 12 Tf 72 " + std::to_string(static_cast<int>(y)) +
         " Td (" + text + ") Tj ET\n";
}

}  // namespace veltrin::testing
