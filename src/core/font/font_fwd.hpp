// Names of the font types for code that only holds fonts by reference (the text state), so it
// compiles without the font headers.
#pragma once

namespace veltrin {
class PDFFont;
class PDFCIDFont;
}  // namespace veltrin
