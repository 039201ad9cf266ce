// The fixed text and the formatted pieces of the hOCR writer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/converter/markup.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

// The document header, one entry per line, naming `codec` as the charset when it is not empty.
std::vector<std::string> hocr_header_lines(std::string_view codec);

// The last line: a viewer script a reader can switch on by removing the comment around it,
// then the end of the document.
inline constexpr std::string_view kHocrFooterLine =
    "<!--<script src='hocr-viewer.js'></script>--></body></html>\n";

// "bbox x0 top x1 bottom": the box measured from the top of a page whose top is at `page_y1`,
// each number truncated to a 32-bit integer after the subtraction.
void append_bbox_repr(std::string& out, double page_y1, const Rect& box);

// An `ocrx_word` span: the font and size (size in its shortest form) as style and as hOCR
// properties, italic and bold styles when the font name says so, and the text trimmed of white
// space at both ends, in display order, its characters that XML does not allow removed or
// replaced as `illegal` says, and escaped.
void append_word_span(std::string& out, std::string_view font, double size, double page_y1,
                      const Rect& box, std::string_view text, IllegalChars illegal);

}  // namespace veltrin
