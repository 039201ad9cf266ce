/*
 * Builds a PDF in one string. object and stream append text and record each number's offset and
 * generation in ordered maps. finish then writes a classic xref table from those maps, followed by
 * the trailer. Writing the same number twice keeps only the last offset.
 */
#include "support/pdf_writer.hpp"

#include <cstdio>

namespace veltrin::testing {

PdfWriter& PdfWriter::object(std::uint32_t num, std::string_view body, std::uint32_t gen) {
  offsets_[num] = out_.size();
  gens_[num] = gen;
  out_ += std::to_string(num) + " " + std::to_string(gen) + " obj\n";
  out_ += body;
  out_ += "\nendobj\n";
  return *this;
}

PdfWriter& PdfWriter::stream(std::uint32_t num, std::string_view dict_entries,
                             std::string_view data, std::uint32_t gen) {
  std::string body = "<< " + std::string(dict_entries) + " /Length " +
                     std::to_string(data.size()) + " >>\nstream\n";
  body += data;
  body += "\nendstream";
  return object(num, body, gen);
}

PdfWriter& PdfWriter::raw(std::string_view bytes) {
  out_ += bytes;
  return *this;
}

std::string PdfWriter::finish(std::string_view trailer_entries) {
  // Size is the highest object number plus one. Numbers with no object get free rows, and row 0
  // gets generation 65535.
  const std::uint32_t size = offsets_.empty() ? 1 : offsets_.rbegin()->first + 1;
  const std::size_t xref_pos = out_.size();
  out_ += "xref\n0 " + std::to_string(size) + "\n";
  char line[32];
  for (std::uint32_t n = 0; n < size; ++n) {
    auto it = offsets_.find(n);
    if (it == offsets_.end()) {
      // Each row is exactly 20 bytes: a 10-digit offset, a 5-digit generation, a type letter and
      // CRLF.
      std::snprintf(line, sizeof line, "%010u %05u f\r\n", 0u, n == 0 ? 65535u : 0u);
    } else {
      std::snprintf(line, sizeof line, "%010zu %05u n\r\n", it->second, gens_[n]);
    }
    out_ += line;
  }
  std::string trailer(trailer_entries);
  // Any occurrence of "/Size" in the given text, even inside another value, stops it from being
  // added.
  if (trailer.find("/Size") == std::string::npos) {
    trailer = "/Size " + std::to_string(size) + " " + trailer;
  }
  out_ += "trailer\n<< " + trailer + " >>\nstartxref\n" + std::to_string(xref_pos) + "\n%%EOF\n";
  return out_;
}

}  // namespace veltrin::testing
