// Real Type 1 and CFF programs for the font-program tests: LM Math Italic from the Debian
// package lmodern (which scripts/setup installs), as a PDF embeds it, and the CFF programs that
// Ghostscript wrote into the LaTeX fixture.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/model/bytes.hpp"

namespace veltrin::testing {

inline Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program of a PFB file as a FontFile stream holds it: the segments without their headers.
inline Bytes lmodern_math_italic() {
  const Bytes pfb = read_bytes("/usr/share/texmf/fonts/type1/public/lm/lmmi10.pfb");
  Bytes out;
  std::size_t pos = 0;
  while (pos + 6 <= pfb.size() && pfb[pos] == 0x80 && (pfb[pos + 1] == 1 || pfb[pos + 1] == 2)) {
    const std::size_t length = pfb[pos + 2] | pfb[pos + 3] << 8 | pfb[pos + 4] << 16 |
                               static_cast<std::size_t>(pfb[pos + 5]) << 24;
    if (pos + 6 + length > pfb.size()) break;
    out.insert(out.end(), pfb.begin() + static_cast<std::ptrdiff_t>(pos + 6),
               pfb.begin() + static_cast<std::ptrdiff_t>(pos + 6 + length));
    pos += 6 + length;
  }
  return out;
}

// Every FontFile3 /Type1C program of the Ghostscript-made LaTeX fixture, decoded.
inline std::vector<Bytes> fixture_cff_programs() {
  const Bytes file =
      read_bytes(std::string(VELTRIN_SOURCE_DIR) + "/tests/fixtures/fonts/latex-math-cff.pdf");
  std::vector<Bytes> out;
  auto doc = PDFDocument::new_with_cache(ByteView(file), "", 0);
  if (!doc) return out;
  for (std::uint32_t objid : (*doc)->get_objids()) {
    auto obj = (*doc)->getobj(objid);
    const PDFStream* stream = obj ? obj->stream_if() : nullptr;
    const PDFObject* subtype = stream ? stream->get("Subtype") : nullptr;
    if (subtype == nullptr || subtype->name_if() == nullptr || *subtype->name_if() != "Type1C") {
      continue;
    }
    if (auto data = (*doc)->decode_stream(*stream)) out.push_back(std::move(*data));
  }
  return out;
}

}  // namespace veltrin::testing
