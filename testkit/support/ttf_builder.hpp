// Tiny TrueType programs for tests: a table directory and a 'cmap' table built from format 4
// segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/bytes.hpp"

namespace veltrin::testing {

inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}

struct Segment {
  std::uint16_t start, end;
  std::int16_t delta;
  std::vector<std::uint16_t> glyphs;  // when not empty, the segment reads the glyph array
};

inline Bytes format4(const std::vector<Segment>& segs) {
  Bytes b;
  const std::size_t n = segs.size();
  put16(b, 4);
  put16(b, 0);  // length, not read
  put16(b, 0);  // language
  put16(b, 2 * n);
  put16(b, 0);
  put16(b, 0);
  put16(b, 0);
  for (const Segment& s : segs) put16(b, s.end);
  put16(b, 0);  // reserved pad
  for (const Segment& s : segs) put16(b, s.start);
  for (const Segment& s : segs) put16(b, static_cast<std::uint16_t>(s.delta));
  std::size_t glyph_index = 0;
  for (std::size_t k = 0; k < n; ++k) {
    // From this idRangeOffset entry to the segment's first glyph value.
    put16(b, segs[k].glyphs.empty() ? 0 : 2 * (n - k) + 2 * glyph_index);
    glyph_index += segs[k].glyphs.size();
  }
  for (const Segment& s : segs) {
    for (std::uint16_t g : s.glyphs) put16(b, g);
  }
  return b;
}

struct Record {
  std::uint16_t platform, encoding;
  std::size_t subtable;  // index into the font's subtables
};

// A font whose only table is 'cmap', after a 'head' record that points nowhere useful.
inline Bytes make_font(const std::vector<Bytes>& subtables, const std::vector<Record>& records) {
  Bytes cmap;
  put16(cmap, 0);
  put16(cmap, records.size());
  std::vector<std::uint32_t> offsets;
  std::uint32_t offset = 4 + 8 * records.size();
  for (const Bytes& s : subtables) {
    offsets.push_back(offset);
    offset += s.size();
  }
  for (const Record& r : records) {
    put16(cmap, r.platform);
    put16(cmap, r.encoding);
    put32(cmap, offsets[r.subtable]);
  }
  for (const Bytes& s : subtables) cmap.insert(cmap.end(), s.begin(), s.end());

  Bytes font;
  put32(font, 0x00010000);
  put16(font, 2);
  put16(font, 0);
  put16(font, 0);
  put16(font, 0);
  put32(font, 0x68656164);  // head
  put32(font, 0);
  put32(font, 0);
  put32(font, 0);
  put32(font, 0x636D6170);  // cmap
  put32(font, 0);
  put32(font, 12 + 32);
  put32(font, cmap.size());
  font.insert(font.end(), cmap.begin(), cmap.end());
  return font;
}

}  // namespace veltrin::testing
