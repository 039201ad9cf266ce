// Helpers shared by the document tests: zlib data, hand-made cross-reference streams and
// opening a document from PDF text.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/model/bytes.hpp"

namespace veltrin::testing {

inline std::string zlib_compress(std::string_view plain) {
  uLongf size = compressBound(plain.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 9);
  out.resize(size);
  return out;
}

inline std::string bytes_text(ByteView b) { return std::string(as_chars(b)); }

// One cross-reference stream entry, fields written big-endian with the given widths.
inline std::string xref_entry(const std::vector<std::uint64_t>& fields,
                              const std::vector<int>& widths) {
  std::string out;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    for (int b = widths[k] - 1; b >= 0; --b) out.push_back(char((fields[k] >> (8 * b)) & 0xFF));
  }
  return out;
}

inline Result<PDFDocument::Ptr> open_text(std::string_view pdf, std::size_t cache = 1024,
                                          std::string_view password = "") {
  return PDFDocument::new_with_cache(as_bytes(pdf), password, cache);
}

inline Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string fixture(const std::string& name) {
  return std::string(VELTRIN_SOURCE_DIR) + "/tests/fixtures/" + name;
}

}  // namespace veltrin::testing
