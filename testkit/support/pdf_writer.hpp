// A small PDF writer for tests: objects written as PDF syntax, streams, an xref table and a
// trailer, so that a fixture is a few lines of code.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/bytes.hpp"

namespace veltrin::testing {

class PdfWriter {
 public:
  explicit PdfWriter(std::string header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") : out_(std::move(header)) {}

  // Appends "num gen obj\n<body>\nendobj\n" and records its offset for the xref table.
  PdfWriter& object(std::uint32_t num, std::string_view body, std::uint32_t gen = 0);
  // Appends a stream object; /Length is added to `dict_entries` (written without the << >>).
  PdfWriter& stream(std::uint32_t num, std::string_view dict_entries, std::string_view data,
                    std::uint32_t gen = 0);
  // Appends raw bytes as they are (comments, garbage, hand-made sections).
  PdfWriter& raw(std::string_view bytes);

  std::size_t offset_of(std::uint32_t num) const { return offsets_.at(num); }
  std::size_t size() const { return out_.size(); }

  // Writes a classic xref table for every object so far, the trailer dictionary (entries
  // without << >>; /Size is added when absent) and startxref. Returns the whole file.
  std::string finish(std::string_view trailer_entries = "");
  // The bytes so far, without xref or trailer.
  const std::string& bytes() const { return out_; }

  static Bytes to_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

 private:
  std::string out_;
  std::map<std::uint32_t, std::size_t> offsets_;
  std::map<std::uint32_t, std::uint32_t> gens_;
};

}  // namespace veltrin::testing
