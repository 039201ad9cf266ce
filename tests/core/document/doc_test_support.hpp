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

namespace veltrin::testing {

// The data of an object stream holding `objects` (number, syntax) and its /First.
struct ObjStmData {
  std::string data;
  std::size_t first;
};
inline ObjStmData objstm_data(const std::vector<std::pair<std::uint32_t, std::string>>& objects) {
  std::string header, body;
  // No whitespace at the end, so that the data found before "endstream" is all of it.
  for (const auto& [num, text] : objects) {
    if (!body.empty()) body += "\n";
    header += std::to_string(num) + " " + std::to_string(body.size()) + " ";
    body += text;
  }
  return {header + body, header.size()};
}

// Cross-reference stream rows (type, field 2, field 3), each written with the given widths.
inline std::string xref_rows(const std::vector<std::vector<std::uint64_t>>& rows,
                             const std::vector<int>& widths) {
  std::string out;
  for (const auto& row : rows) out += xref_entry(row, widths);
  return out;
}

inline std::vector<std::uint32_t> ids(std::initializer_list<std::uint32_t> list) { return list; }

}  // namespace veltrin::testing
