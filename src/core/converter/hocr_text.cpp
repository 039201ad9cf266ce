#include "core/converter/hocr_text.hpp"

#include "core/converter/markup.hpp"
#include "core/font/font_text.hpp"
#include "core/layout/bidi.hpp"
#include "core/utils/numfmt.hpp"
#include "core/utils/text.hpp"

namespace veltrin {

std::vector<std::string> hocr_header_lines(std::string_view codec) {
  std::string html = "<html xmlns='http://www.w3.org/1999/xhtml' xml:lang='en' lang='en'";
  if (!codec.empty()) {
    html += " charset='";
    html += codec;
    html += '\'';
  }
  html += ">\n";
  return {std::move(html),
          "<head>\n",
          "<title></title>\n",
          "<meta http-equiv='Content-Type' content='text/html;charset=utf-8' />\n",
          "<meta name='ocr-system' content='veltrin' />\n",
          "  <meta name='ocr-capabilities' content='ocr_page ocr_block ocr_line ocrx_word'/>\n",
          "</head>\n",
          "<body>\n"};
}

void append_bbox_repr(std::string& out, double page_y1, const Rect& box) {
  out += "bbox ";
  append_trunc_int(out, box.x0);
  out += ' ';
  append_trunc_int(out, page_y1 - box.y1);
  out += ' ';
  append_trunc_int(out, box.x1);
  out += ' ';
  append_trunc_int(out, page_y1 - box.y0);
}

namespace {

// The font name as a word's span writes it, twice. It comes from the PDF and lands inside a
// quoted CSS string and inside the title's "; "-separated properties. HTML escaping is undone by
// the browser before CSS or an hOCR reader sees the value, so a quote, a backslash or a ";"
// would end the string or add properties of the document's choosing: those, control characters
// and whatever else XML does not allow are left out.
std::string hocr_font(std::string_view font) {
  std::string kept;
  kept.reserve(font.size());
  bool ascii = true;
  for (const char c : font) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || c == ';' || u < 0x20 || u == 0x7f) continue;
    ascii = ascii && u < 0x80;
    kept += c;
  }
  std::string legal;
  const std::string_view text = ascii ? kept : xml_chars(kept, IllegalChars::Remove, legal);
  std::string out;
  append_enc(out, text);
  return out;
}

}  // namespace

void append_word_span(std::string& out, std::string_view font, double size, double page_y1,
                      const Rect& box, std::string_view text, IllegalChars illegal) {
  const std::string_view trimmed = trim_white(text);
  // Most words are left to right already: only the presentation-form fold can change them.
  const std::string display = may_reorder(trimmed)
                                  ? reorder_text_for_output(trimmed)
                                  : normalize_presentation_forms_for_output(trimmed);
  const std::string font_text = hocr_font(font);
  out += "<span style='font:\"";
  out += font_text;
  out += "\"; font-size:";
  append_float_display(out, size);
  out += "; ";
  if (font.find("Italic") != std::string_view::npos) out += "font-style: italic; ";
  if (font.find("Bold") != std::string_view::npos) out += "font-weight: bold; ";
  out += "' class='ocrx_word' title='";
  append_bbox_repr(out, page_y1, box);
  out += "; x_font ";
  out += font_text;
  out += "; x_fsize ";
  append_float_display(out, size);
  out += "'>";
  std::string legal;
  append_enc(out, xml_chars(display, illegal, legal));
  out += "</span>";
}

}  // namespace veltrin
