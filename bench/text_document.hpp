// A generated document of text pages for the benchmarks: 50 lines a page in three fonts, with
// kerned TJ arrays and a ruled frame per page.
#pragma once

#include <string>

#include "support/pdf_writer.hpp"

namespace veltrin::bench {

// `pages` pages of 50 lines in three fonts, with kerned TJ arrays and a ruled frame per page.
inline std::string text_document(int pages) {
  veltrin::testing::PdfWriter w;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                  " /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 "
                  "R >> >> >>");
  w.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  w.object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  w.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  const char* words[] = {"layout", "analysis", "of", "pages", "in", "parallel", "with",
                         "arenas", "text", "boxes", "lines", "characters"};
  for (int p = 0; p < pages; ++p) {
    std::string content = "0.5 w 50 50 512 692 re S 50 400 m 562 400 l S\n";
    for (int line = 0; line < 50; ++line) {
      const char* font = line % 7 == 0 ? "F2" : (line % 11 == 0 ? "F3" : "F1");
      content += std::string("BT /") + font + " 10 Tf 60 " + std::to_string(730 - 13 * line) +
                 " Td [(";
      for (int k = 0; k < 9; ++k) {
        content += words[(p + line * 3 + k) % 12];
        content += k % 3 == 2 ? ") -120 (" : " ";
      }
      content += ")] TJ ET\n";
    }
    const int num = 10 + 2 * p;
    w.object(num, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(num + 1) + " 0 R >>");
    w.stream(num + 1, "", content);
  }
  return w.finish("/Root 1 0 R");
}

}  // namespace veltrin::bench
