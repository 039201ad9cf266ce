// Glyph names to Unicode: the table of the Adobe Glyph List (GLYPH_TO_CHAR) and `name2unicode`,
// which adds the "uniXXXX", "uXXXX[XX]", suffix (".sc") and ligature ("f_f_i") conventions.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/error/error.hpp"

namespace veltrin {

// Glyph name -> the one character it stands for. Names that stand for several code points are
// not in it. Keys borrow the carried text, which lives as long as the program.
using GlyphTable = std::unordered_map<std::string_view, char32_t>;

// The text of the Adobe Glyph List (table version 2.0) as published.
std::string_view glyph_list_text();

// GLYPH_TO_CHAR, parsed from that text at the first call (by one thread; the others wait) and
// read-only afterwards.
const GlyphTable& glyphname2unicode();

// The text of a glyph name. Fails with UnknownGlyph (".notdef", "notdef", an empty component,
// a name not in the table, a surrogate in a "uni" group) or InvalidUnicode (a "u" value above
// U+10FFFF or in the surrogate range).
Result<std::string> name2unicode(std::string_view name);

}  // namespace veltrin
