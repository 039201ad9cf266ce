// The filter chain of an image stream as image export reads it: each filter name with the
// parameter dictionary that goes with it, and the tests for the image codecs that export writes
// out instead of decoding.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/model/objects.hpp"

namespace veltrin {

struct ImageFilter {
  std::string name;
  // Points into the stream's dictionary: valid while the stream lives. Null: no parameters.
  const PDFDict* params = nullptr;
};

using FilterList = std::vector<ImageFilter>;

// Names from "Filter" (a name, or an array whose non-name elements are skipped but keep their
// place), parameters from "DecodeParms" (a dictionary, or an array whose non-dictionary elements
// stand for none), paired by position. A single parameter entry for a chain of two or more
// filters belongs to the first Flate or LZW stage, the one whose predictor and EarlyChange it
// can describe, and is also shown to every JBIG2 filter, which looks for its globals there.
// References are not followed: a "Filter" given by reference names no filter.
FilterList get_filters(const PDFStream& stream);

// Filter names compare ignoring ASCII case; the short forms are those of inline images.
bool is_dct_decode(std::string_view name);    // DCTDecode, DCT
bool is_jpx_decode(std::string_view name);    // JPXDecode, JPX
bool is_jbig2_decode(std::string_view name);  // JBIG2Decode
bool is_ccitt_fax_decode(std::string_view name);  // CCITTFaxDecode, CCF
// The image codecs: decoding stops in front of them and their data is written as it is.
bool is_pass_through(std::string_view name);

// ASCII letters compared without case; every other byte as it is.
bool equals_ascii_ci(std::string_view a, std::string_view b);

}  // namespace veltrin
