/*
 * Builds the bytes of a one-page PDF whose objects keep fixed numbers: catalog 1, page tree 2,
 * page 3, contents 4, font 10, descriptor 11 and program 12, plus form 20, its resources 21 and
 * image 22 when forms are drawn. The options change only how many names point at object 10, what
 * the page draws and whether the font is named. PdfWriter gathers the objects, and finish receives
 * "/Root 1 0 R".
 */
#include "support/font_load_pdf.hpp"

#include <zlib.h>

#include "support/pdf_writer.hpp"
#include "support/ttf_builder.hpp"

namespace veltrin::testing {

namespace {

// compress2 at level 9 lowers `size` from compressBound's worst case to the bytes it wrote, and
// the resize trims to them.
std::string deflate(const Bytes& plain) {
  uLongf size = compressBound(plain.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, plain.data(), plain.size(), 9);
  out.resize(size);
  return out;
}

std::string font_program(std::size_t padding) {
  Bytes ttf = make_font({format4({{0x20, 0x7E, -29, {}}, {0xFFFF, 0xFFFF, 1, {}}})}, {{3, 1, 0}});
  // Zero padding deflates to very little, so the stream stays small while the inflated program
  // grows by `padding` bytes.
  ttf.resize(ttf.size() + padding, 0);
  return deflate(ttf);
}

}  // namespace

std::string make_font_load_pdf(const FontLoadPdfOptions& options) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string names;
  for (std::size_t i = 0; i < options.names; ++i) names += "/F" + std::to_string(i) + " 10 0 R ";
  std::string resources = "/Font << " + names + ">>";
  std::string content;
  if (options.form_draws == 0) {
    const std::size_t last = options.names == 0 ? 0 : options.names - 1;
    // With names 5, last is 4 and the text is shown under F0, F2 and F4; with names 0 or 1, all
    // three draws use F0.
    for (std::size_t name : {std::size_t{0}, last / 2, last}) {
      // The y is 700 minus (20·name mod 600): name 4 gives 620 and name 40 gives 500, so y stays
      // between 120 and 700.
      content += "BT /F" + std::to_string(name) + " 12 Tf 72 " +
                 std::to_string(700 - 20 * name % 600) + " Td (Hi) Tj ET\n";
    }
  } else {
    resources += " /XObject << /Fm0 20 0 R ";
    for (std::size_t i = 0; i < options.page_images; ++i) {
      resources += "/Im" + std::to_string(i) + " 22 0 R ";
    }
    resources += ">>";
    // Draw i sits at x = 20 + (i mod 25)·22 and y = 20 + ((i / 25) mod 36)·20: draw 26 lands at
    // (42, 40), and positions repeat after 900 draws.
    for (std::size_t i = 0; i < options.form_draws; ++i) {
      // Spread over the page so layout sees separate figures.
      content += "q 1 0 0 1 " + std::to_string(20 + (i % 25) * 22) + " " +
                 std::to_string(20 + (i / 25) % 36 * 20) + " cm /Fm0 Do Q\n";
    }
    // The form shows its text under F1; when it inherits, F1 comes from the page's Font
    // dictionary, which holds F1 only when names is at least 2.
    w.stream(20,
             std::string("/Type /XObject /Subtype /Form /BBox [0 0 20 14]") +
                 (options.form_inherits_resources ? "" : " /Resources 21 0 R"),
             "BT /F1 10 Tf 0 2 Td (Hi) Tj ET");
    w.object(21, "<< /Font << /F1 10 0 R >> >>");
    w.stream(22, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                 "/ColorSpace /DeviceGray", "x");
  }
  w.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
              "/Resources << " + resources + " >> >>");
  w.stream(4, "", content);
  const std::string base_font = options.nameless ? "" : "/BaseFont /Sans ";
  const std::string font_name = options.nameless ? "" : "/FontName /Sans ";
  std::string widths;
  // There are 95 widths, one per code from 32 to 126, to match FirstChar and LastChar.
  for (int code = 32; code <= 126; ++code) widths += "500 ";
  w.object(10, "<< /Type /Font /Subtype /TrueType " + base_font +
                   "/FirstChar 32 /LastChar 126 /Widths [" + widths +
                   "] /FontDescriptor 11 0 R >>");
  w.object(11, "<< /Type /FontDescriptor " + font_name + "/Flags 32 /FontFile2 12 0 R >>");
  w.stream(12, "/Filter /FlateDecode", font_program(options.program_padding));
  return w.finish("/Root 1 0 R");
}

}  // namespace veltrin::testing
