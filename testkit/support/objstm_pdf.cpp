/*
 * Builds a PDF 1.5 file as a string. Objects 1 and 2 are a catalog and an empty page tree. Objects
 * 3 and up are packed into Flate-compressed object streams, numbered after the last packed object.
 * Optional standalone content streams come next, then a compressed cross-reference stream that
 * lists every number, including itself. The entries vector, indexed by object number, collects
 * type 1 (offset) and type 2 (stream and index) rows as objects are written, and is serialised
 * last. With the default options, packed objects are 3..1002, object streams 1003..1012, content
 * streams 1013..1112 and the xref stream 1113.
 */
#include "support/objstm_pdf.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace veltrin::testing {

namespace {

std::string deflate(const std::string& plain) {
  // compressBound sizes the buffer for the worst case. compress2 writes the real length back into
  // size, and resize trims the buffer to it.
  uLongf size = compressBound(plain.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 6);
  out.resize(size);
  return out;
}

std::string packed_object(std::size_t n) {
  // The shape cycles with n % 4. The array form points at 3 when n is 3 or less, so it never names
  // an object below the packed range.
  switch (n % 4) {
    case 0:
      return "<< /Type /Thing /N " + std::to_string(n) + " /Prev " + std::to_string(n - 1) +
             " 0 R /Name (object " + std::to_string(n) + ") >>";
    case 1:
      return "[" + std::to_string(n) + " 1.5 /Name (s" + std::to_string(n) + ") " +
             std::to_string(n > 3 ? n - 1 : 3) + " 0 R]";
    case 2:
      return "(string number " + std::to_string(n) + ")";
    default:
      return std::to_string(n) + " 0 R";  // a reference to itself, resolved by nobody
  }
}

struct Entry {
  std::uint8_t type;
  std::uint64_t f2, f3;
};

// Writes v big-endian in width bytes. For example, 0x0102 with width 4 gives 00 00 01 02.
void put(std::string& out, std::uint64_t v, int width) {
  for (int b = width - 1; b >= 0; --b) out.push_back(char((v >> (8 * b)) & 0xFF));
}

}  // namespace

std::string make_objstm_pdf(const ObjStmPdfOptions& o) {
  std::string out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  const std::size_t first_packed = 3;
  // With zero objects, last_packed is 2 and the packing loop never runs.
  const std::size_t last_packed = first_packed + o.objects - 1;
  std::size_t next_free = last_packed + 1;
  std::vector<Entry> entries(last_packed + 1, Entry{0, 0, 0});
  // Records the offset before writing the header, and grows entries for numbers past the packed
  // range.
  auto begin_object = [&](std::size_t num) {
    if (num >= entries.size()) entries.resize(num + 1, Entry{0, 0, 0});
    entries[num] = Entry{1, out.size(), 0};
    out += std::to_string(num) + " 0 obj\n";
  };
  begin_object(1);
  out += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  begin_object(2);
  out += "<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";

  const std::size_t per_stream = std::max<std::size_t>(o.per_stream, 1);
  for (std::size_t start = first_packed; start <= last_packed; start += per_stream) {
    const std::size_t end = std::min(last_packed + 1, start + per_stream);
    std::string header, body;
    const std::size_t stream_num = next_free++;
    for (std::size_t n = start; n < end; ++n) {
      if (!body.empty()) body += "\n";
      // Offsets are relative to the start of the body, which /First locates. The separating
      // newline is added before the offset is taken, so it is counted.
      header += std::to_string(n) + " " + std::to_string(body.size()) + " ";
      body += packed_object(n);
      // An unlisted object is still written into the stream but gets a free row in the
      // cross-reference stream.
      const bool unlisted = o.unlisted_every != 0 && n % o.unlisted_every == 0;
      entries[n] = unlisted ? Entry{0, 0, 0} : Entry{2, stream_num, n - start};
    }
    const std::string data = deflate(header + body);
    begin_object(stream_num);
    out += "<< /Type /ObjStm /N " + std::to_string(end - start) + " /First " +
           std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
  }
  if (o.stream_every != 0) {
    for (std::size_t k = 0; k < o.objects / o.stream_every; ++k) {
      const std::size_t num = next_free++;
      std::string content;
      for (int line = 0; line < 20; ++line) {
        content += "BT /F1 12 Tf 72 " + std::to_string(700 - line * 14) + " Td (Line " +
                   std::to_string(line) + " of stream " + std::to_string(num) + ") Tj ET\n";
      }
      const std::string data = deflate(content);
      begin_object(num);
      out += "<< /Filter /FlateDecode /Length " + std::to_string(data.size()) + " >>\nstream\n" +
             data + "\nendstream\nendobj\n";
    }
  }
  // The xref stream names itself with its own offset, so entries is grown to cover it before /Size
  // is taken from entries.size().
  const std::size_t xref_num = next_free++;
  entries.resize(xref_num + 1, Entry{0, 0, 0});
  const std::size_t xref_pos = out.size();
  entries[xref_num] = Entry{1, xref_pos, 0};
  std::string rows;
  for (const Entry& e : entries) {
    put(rows, e.type, 1);
    put(rows, e.f2, 4);
    put(rows, e.f3, 2);
  }
  const std::string data = deflate(rows);
  out += std::to_string(xref_num) + " 0 obj\n<< /Type /XRef /W [1 4 2] /Size " +
         std::to_string(entries.size()) + " /Root 1 0 R /Filter /FlateDecode /Length " +
         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
  out += "startxref\n" + std::to_string(xref_pos) + "\n%%EOF\n";
  return out;
}

}  // namespace veltrin::testing
