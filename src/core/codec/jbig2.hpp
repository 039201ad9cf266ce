// JBIG2 segments: reading the bare segment sequence a PDF embeds (JBIG2Decode data, globals
// first) and writing it out as a standalone file of one page in sequential organisation. Segment
// data is copied, never decoded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// Bytes read as one sequence from two pieces that are never joined: an image's globals, then
// its own data.
class Jbig2Source {
 public:
  explicit Jbig2Source(ByteView first, ByteView second = {}) : first_(first), second_(second) {}

  std::size_t size() const { return first_.size() + second_.size(); }
  // The bytes [pos, pos + n) where they lie, when they lie within one piece; null otherwise.
  const std::uint8_t* at(std::size_t pos, std::size_t n) const {
    if (pos <= first_.size() && first_.size() - pos >= n) return first_.data() + pos;
    if (pos >= first_.size() && pos - first_.size() <= second_.size() &&
        second_.size() - (pos - first_.size()) >= n) {
      return second_.data() + (pos - first_.size());
    }
    return nullptr;
  }
  // The bytes [pos, pos + n) into `out`; false when they pass the end.
  bool read(std::size_t pos, std::size_t n, std::uint8_t* out) const;
  // The bytes [pos, pos + n), which lie within the source, as one or two views in order.
  template <typename Each>
  void pieces(std::size_t pos, std::size_t n, Each&& each) const {
    if (pos < first_.size()) {
      const std::size_t here = std::min(n, first_.size() - pos);
      if (here > 0) each(first_.subspan(pos, here));
      pos += here;
      n -= here;
    }
    if (n > 0) each(second_.subspan(pos - first_.size(), n));
  }

 private:
  ByteView first_;
  ByteView second_;
};

// A segment header where it lies in a source: its fields, and where its parts of variable
// length lie.
struct Jbig2SegmentHeader {
  std::uint32_t number = 0;
  std::uint8_t flags = 0;        // the flags byte as stored
  std::uint8_t retention = 0;    // the first retention byte as stored
  bool long_retention = false;   // the retention field's long form
  std::uint32_t ref_count = 0;
  std::size_t retain_at = 0;     // the long form's (ref_count + 8) / 8 bytes of retain bits
  std::size_t refs_at = 0;       // ref_count numbers of jbig2_reference_width(number) bytes
  std::size_t page_at = 0;       // the page association: 4 bytes with flag 0x40, else 1
  std::uint32_t page_assoc = 0;
  std::uint32_t data_length = 0;
  std::size_t data_at = 0;
  std::size_t end = 0;           // just past the segment's data

  std::uint8_t seg_type() const { return flags & 0x3F; }
  // Bytes of data that follow the header: none when the length is left open.
  std::size_t data_size() const { return end - data_at; }
};

// The header of the segment at `pos`; false when the segment cannot be read whole, or is an
// immediate generic region of unknown length.
bool read_jbig2_segment_header(const Jbig2Source& source, std::size_t pos,
                               Jbig2SegmentHeader& out);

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

// The standalone file that Jbig2StreamWriter::write_file makes of every segment a
// Jbig2StreamReader reads from the start of `source`, made one segment at a time so that no
// more than a segment header is held: its size, and its bytes handed to `out` in order (the
// first failure of `out` ends the writing and is returned).
std::uint64_t jbig2_file_size(const Jbig2Source& source);
Result<void> write_jbig2_file(const Jbig2Source& source,
                              const std::function<Result<void>(ByteView)>& out);

}  // namespace veltrin
