// An inline image (BI ... ID ... EI) as the stream the device receives: its abbreviated keys
// spelled out, its values as PDF objects, its data as the content held it (not decoded).
#pragma once

#include "core/interp/content_parser.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// W, H, F, BPC, CS, IM and DP become Width, Height, Filter, BitsPerComponent, ColorSpace,
// ImageMask and DecodeParms; when both spellings of one key are present, the full one wins.
// Values are not expanded (a colour space G stays the name G). The stream has no object number.
PDFStream inline_image_stream(const InlineImage& image);

}  // namespace veltrin
