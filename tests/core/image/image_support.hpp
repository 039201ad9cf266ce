// Helpers of the image-export tests: streams from a line of PDF syntax, zlib data, and a fresh
// output directory per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/objects.hpp"
#include "core/parser/parser.hpp"

namespace veltrin::testing {

// The dictionary written in PDF syntax ("<< /Filter /FlateDecode >>").
inline PDFDict dict_of(std::string_view syntax) {
  PDFParser parser = PDFParser::from_bytes(as_bytes(syntax));
  Result<PDFObject> obj = parser.parse_object();
  EXPECT_TRUE(obj && obj->is_dict()) << syntax;
  if (!obj || !obj->is_dict()) return {};
  return *obj->dict_if();
}

inline PDFStream stream_of(std::string_view dict_syntax, std::string_view raw) {
  return PDFStream(dict_of(dict_syntax), Bytes(raw.begin(), raw.end()));
}

inline std::string zlib_compress(std::string_view plain, int level = 6) {
  uLongf size = compressBound(plain.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(plain.data()), plain.size(), level);
  out.resize(size);
  return out;
}

// A zlib stream of `zeros` zero bytes (a multiple of a megabyte), made without deflating them
// all: one megabyte of zeros is deflated once, ending with a full flush so that nothing after it
// refers back into it; that segment repeated is the whole body, closed by an empty final block
// and the Adler-32 of the zeros.
inline std::string zlib_zeros(std::uint64_t zeros) {
  constexpr std::uint64_t kSegment = std::uint64_t{1} << 20;
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string plain(kSegment, '\0');
  std::string segment(deflateBound(&z, kSegment) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(plain.data());
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(segment.data());
  z.avail_out = static_cast<uInt>(segment.size());
  deflate(&z, Z_FULL_FLUSH);
  segment.resize(segment.size() - z.avail_out);
  deflateEnd(&z);

  std::string out = "\x78\xDA";
  out.reserve(2 + segment.size() * (zeros / kSegment) + 6);
  for (std::uint64_t i = 0; i < zeros / kSegment; ++i) out += segment;
  out += std::string("\x03\x00", 2);  // a final fixed-Huffman block holding nothing
  // Adler-32 of n zero bytes: sum a stays 1, sum b grows by 1 a byte.
  const std::uint32_t adler = std::uint32_t(zeros % 65521) << 16 | 1;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(adler >> shift));
  return out;
}

// "42 4D ..." as bytes; spaces and line breaks are for reading only.
inline std::string hex(std::string_view digits) {
  std::string out;
  int high = -1;
  for (char c : digits) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

inline std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes `path` a regular file holding `text` (through a link there, as a user's own tools would).
inline void write_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The names of the files in a directory, sorted.
inline std::vector<std::string> file_names(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    out.push_back(entry.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A new empty directory below the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "veltrin-image-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  std::string read(const std::string& name) const { return read_file(path_ / name); }
  std::vector<std::string> names() const { return file_names(path_); }

 private:
  std::filesystem::path path_;
};

}  // namespace veltrin::testing
