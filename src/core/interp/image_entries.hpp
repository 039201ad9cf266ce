// The entries of an image stream that its layout item and its export read (size, bits, mask,
// colour space, filters and their parameters), with references followed through the document.
// Files give any of them by reference (`/DecodeParms 15 0 R` is common); read as stored, such
// an image would be decoded without its predictor or lose its size.
#pragma once

#include <optional>

#include "core/document/catalog.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// A copy of the image stream with the references among those entries replaced by what they lead
// to: Width, Height, BitsPerComponent, ImageMask (and their abbreviations), ColorSpace (and the
// names of a colour-space array; of an indexed one also its base with the N of an ICC profile,
// its highest index and its lookup), Filter and each filter name, Decode and its numbers,
// DecodeParms, each element of a DecodeParms array and the entries inside each parameter
// dictionary, JBIG2Globals of a JBIG2 image among them. A reference that cannot be followed, or
// leads to a value of the wrong kind, stays as it is and so counts as missing. Nothing when no
// entry is a reference, so that the common image costs no copy.
std::optional<PDFStream> resolve_image_entries(const PDFStream& stream, const PDFDocument& doc);

// The Filter entry is the name JBIG2Decode in any letter case, or an array holding one.
bool stream_has_jbig2_filter(const PDFStream& stream);

// A copy of a stream with a JBIG2 filter whose DecodeParms has its JBIG2Globals (and the
// parameter dictionaries and arrays on the way) made direct, by resolve_decode_parms; nothing
// for a stream without a JBIG2 filter or without DecodeParms. resolve_image_entries does this
// too, with the image's other entries.
std::optional<PDFStream> resolve_jbig2_globals(const PDFStream& stream, const PDFDocument& doc);

// A DecodeParms value with its references followed: the value and the elements of an array
// (once each on a path, so an array holding itself ends there), the entries of each dictionary
// that lead to a number, a name or another plain value, and, when `jbig2` is set, JBIG2Globals
// that leads to a stream. Work is bounded: past limits::kMaxPropertyValues values the rest is
// left as it stands.
PDFObject resolve_decode_parms(const PDFObject& object, const PDFDocument& doc,
                               bool jbig2 = true);

}  // namespace veltrin
