// Reading whole files for the benchmarks.
#pragma once

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace veltrin::bench {

// The file's bytes, or nothing when it cannot be opened.
inline std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace veltrin::bench
