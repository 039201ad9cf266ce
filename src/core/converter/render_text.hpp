// Text rendering: one text-showing operation of the interpreter (Tj, TJ, ' and " alike) into
// character records of the layout device, moving the text position as the glyphs advance.
#pragma once

#include <span>

#include "core/converter/layout_analyzer.hpp"
#include "core/interp/device_values.hpp"
#include "core/model/state.hpp"

namespace veltrin {

// Records the characters of `seq` and stores the position reached in the text state's line
// matrix. Invisible text (render modes 3 and 7) records nothing but moves the position all the
// same. Without a font each byte becomes a placeholder glyph, so no text is lost.
void render_text_sequence(PDFLayoutAnalyzer& analyzer, PDFTextState& textstate,
                          std::span<const PDFTextSeqItem> seq,
                          const PDFGraphicState& graphicstate);

}  // namespace veltrin
