// JBIG2 segments: reading the bare segment sequence a PDF embeds (JBIG2Decode data, globals
// first) and writing it out as a standalone file of one page in sequential organisation. Segment
// data is copied, never decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

struct Jbig2SegmentFlags {
  bool deferred = false;         // bit 7: deferred non-retain
  bool page_assoc_long = false;  // bit 6: a 4-byte page association
  std::uint8_t seg_type = 0;     // bits 0 to 5

  bool operator==(const Jbig2SegmentFlags&) const = default;
};

struct Jbig2RetentionFlags {
  std::uint32_t ref_count = 0;
  std::vector<bool> retain_segments;  // in file order, bit 0 of each byte first
  std::vector<std::uint32_t> ref_segments;

  bool operator==(const Jbig2RetentionFlags&) const = default;
};

struct Jbig2Segment {
  std::uint32_t number = 0;
  Jbig2SegmentFlags flags;
  Jbig2RetentionFlags retention_flags;
  std::uint32_t page_assoc = 0;
  std::uint32_t data_length = 0;  // as stored in the header, not reconciled with raw_data
  Bytes raw_data;

  bool operator==(const Jbig2Segment&) const = default;
};

inline constexpr std::uint8_t kJbig2EndOfPage = 49;
inline constexpr std::uint8_t kJbig2EndOfFile = 51;
inline constexpr std::uint8_t kJbig2ImmediateGenericRegion = 38;
// The data length of a segment whose end is found by scanning its data.
inline constexpr std::uint32_t kJbig2UnknownLength = 0xFFFFFFFF;

// Bytes of each referred-to segment number: as wide as the referring segment's own number needs.
inline std::size_t jbig2_reference_width(std::uint32_t number) {
  if (number <= 256) return 1;
  if (number <= 65536) return 2;
  return 4;
}

class Jbig2StreamReader {
 public:
  explicit Jbig2StreamReader(ByteView data, std::size_t pos = 0) : data_(data), pos_(pos) {}

  // Every complete segment from the position to the end of the data. The first segment that
  // cannot be read whole ends the list and is dropped, as is an immediate generic region of
  // unknown length (its end could only be found by decoding it). Never an error in practice.
  Result<std::vector<Jbig2Segment>> get_segments();

  std::size_t pos() const { return pos_; }

  // The segment header flags byte.
  static Jbig2SegmentFlags parse_flags(std::uint8_t byte);

 private:
  bool read_segment(Jbig2Segment& seg);
  bool read_bytes(std::size_t n, ByteView& out);
  bool read_u8(std::uint8_t& v);
  bool read_be(std::size_t width, std::uint32_t& v);

  ByteView data_;
  std::size_t pos_;
};

class Jbig2StreamWriter {
 public:
  // The whole file: the 13-byte file header, the segments, an end-of-page segment when a page
  // is still open after the last one, and an end-of-file segment. Appended to the buffer; the
  // result is the number of bytes appended. Never fails.
  Result<std::size_t> write_file(const std::vector<Jbig2Segment>& segments);

  // The segments one after another; returns the number of bytes appended.
  std::size_t write_segments(const std::vector<Jbig2Segment>& segments);

  const Bytes& buffer() const { return buf_; }
  Bytes take_buffer() { return std::move(buf_); }

  // The bytes of one segment, header and data.
  static Bytes encode_segment(const Jbig2Segment& seg);
  static std::uint8_t encode_flags(const Jbig2Segment& seg);
  static Bytes encode_retention_flags(const Jbig2Segment& seg);

 private:
  Bytes buf_;
};

}  // namespace veltrin
