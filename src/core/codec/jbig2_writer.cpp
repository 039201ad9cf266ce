#include "core/codec/jbig2.hpp"

#include <array>

namespace veltrin {

namespace {

constexpr std::array<std::uint8_t, 13> kFileHeader = {
    0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A,  // identification
    0x01,                                            // sequential, number of pages known
    0x00, 0x00, 0x00, 0x01,                          // one page
};

void put_be(Bytes& out, std::uint32_t v, std::size_t width) {
  for (std::size_t k = width; k-- > 0;) out.push_back(std::uint8_t(v >> (8 * k)));
}

bool long_page_assoc(const Jbig2Segment& seg) {
  return seg.page_assoc >= 256 || seg.flags.page_assoc_long;
}

Jbig2Segment marker_segment(std::uint32_t number, std::uint8_t type, std::uint32_t page) {
  Jbig2Segment seg;
  seg.number = number;
  seg.flags.seg_type = type;
  seg.flags.page_assoc_long = page > 255;
  seg.page_assoc = page;
  return seg;
}

}  // namespace

std::uint8_t Jbig2StreamWriter::encode_flags(const Jbig2Segment& seg) {
  std::uint8_t byte = seg.flags.seg_type & 0x3F;
  if (seg.flags.deferred) byte |= 0x80;
  if (long_page_assoc(seg)) byte |= 0x40;
  return byte;
}

Bytes Jbig2StreamWriter::encode_retention_flags(const Jbig2Segment& seg) {
  const Jbig2RetentionFlags& rf = seg.retention_flags;
  Bytes out;
  if (rf.ref_count <= 4) {
    std::uint8_t byte = std::uint8_t(rf.ref_count << 5);
    for (std::size_t bit = 0; bit < 5 && bit < rf.retain_segments.size(); ++bit) {
      if (rf.retain_segments[bit]) byte |= std::uint8_t(1u << bit);
    }
    out.push_back(byte);
    return out;
  }
  put_be(out, rf.ref_count | 0xE0000000u, 4);
  const std::size_t bytes = (std::size_t(rf.ref_count) + 8) / 8;
  out.resize(4 + bytes, 0);
  for (std::size_t i = 0; i < rf.retain_segments.size() && i / 8 < bytes; ++i) {
    if (rf.retain_segments[i]) out[4 + i / 8] |= std::uint8_t(1u << (i % 8));
  }
  return out;
}

Bytes Jbig2StreamWriter::encode_segment(const Jbig2Segment& seg) {
  Bytes out;
  put_be(out, seg.number, 4);
  const std::uint8_t flags = encode_flags(seg);
  out.push_back(flags);
  const Bytes retention = encode_retention_flags(seg);
  out.insert(out.end(), retention.begin(), retention.end());
  const std::size_t width = jbig2_reference_width(seg.number);
  for (std::uint32_t ref : seg.retention_flags.ref_segments) put_be(out, ref, width);
  put_be(out, seg.page_assoc, (flags & 0x40) != 0 ? 4 : 1);
  put_be(out, seg.data_length, 4);
  out.insert(out.end(), seg.raw_data.begin(), seg.raw_data.end());
  return out;
}

std::size_t Jbig2StreamWriter::write_segments(const std::vector<Jbig2Segment>& segments) {
  const std::size_t before = buf_.size();
  for (const Jbig2Segment& seg : segments) {
    const Bytes bytes = encode_segment(seg);
    buf_.insert(buf_.end(), bytes.begin(), bytes.end());
  }
  return buf_.size() - before;
}

namespace {

// The page a file leaves open after its segments, and the number of its last segment: an end of
// page closes the page, any other segment of a page opens it.
struct OpenPage {
  std::uint32_t page = 0;
  std::uint32_t last = 0;

  void after(std::uint8_t seg_type, std::uint32_t page_assoc, std::uint32_t number) {
    if (seg_type == kJbig2EndOfPage) {
      page = 0;
    } else if (page_assoc != 0) {
      page = page_assoc;
    }
    last = number;
  }
  // The end-of-page segment for a page still open, and the end-of-file segment, numbered after
  // the last segment; end-of-file keeps its number whether or not an end of page came first.
  std::vector<Jbig2Segment> trailer() const {
    std::vector<Jbig2Segment> out;
    if (page != 0) out.push_back(marker_segment(last + 1, kJbig2EndOfPage, page));
    out.push_back(marker_segment(last + 2, kJbig2EndOfFile, 0));
    return out;
  }
};

// Hands the standalone file of the segments of `source` to `emit` (a stored part, given by its
// place in the source, or bytes made here), with no more than one header held. A segment is
// written as Jbig2StreamWriter::encode_segment writes what the reader makes of it: every field
// as stored, but for the retention field, whose short form holds up to four references.
template <typename Emit>
bool walk_jbig2_file(const Jbig2Source& source, Emit&& emit) {
  if (!emit.made(ByteView(kFileHeader))) return false;
  OpenPage open;
  Bytes head;
  Jbig2SegmentHeader h;
  for (std::size_t pos = 0; pos < source.size() && read_jbig2_segment_header(source, pos, h);
       pos = h.end) {
    head.clear();
    put_be(head, h.number, 4);
    head.push_back(h.flags);
    // The retain bits of the short form, or the first byte of those of the long form.
    std::uint8_t retain = h.retention;
    if (h.long_retention && !source.read(h.retain_at, 1, &retain)) return false;
    retain &= 0x1F;
    if (h.ref_count <= 4) {
      head.push_back(std::uint8_t(h.ref_count << 5) | retain);
      if (!emit.made(head)) return false;
    } else {
      put_be(head, h.ref_count | 0xE0000000u, 4);
      // The long form's bytes as stored; the five bits of a short form, which holds at most six
      // references, in the one byte the long form then has.
      if (!h.long_retention) head.push_back(retain);
      if (!emit.made(head)) return false;
      if (h.long_retention && !emit.stored(h.retain_at, h.refs_at - h.retain_at)) return false;
    }
    // References, page association, data length and data, as stored.
    if (!emit.stored(h.refs_at, h.end - h.refs_at)) return false;
    open.after(h.seg_type(), h.page_assoc, h.number);
  }
  for (const Jbig2Segment& seg : open.trailer()) {
    if (!emit.made(Jbig2StreamWriter::encode_segment(seg))) return false;
  }
  return true;
}

}  // namespace

Result<std::size_t> Jbig2StreamWriter::write_file(const std::vector<Jbig2Segment>& segments) {
  const std::size_t before = buf_.size();
  buf_.insert(buf_.end(), kFileHeader.begin(), kFileHeader.end());
  write_segments(segments);
  OpenPage open;
  for (const Jbig2Segment& seg : segments) {
    open.after(seg.flags.seg_type, seg.page_assoc, seg.number);
  }
  write_segments(open.trailer());
  return buf_.size() - before;
}

std::uint64_t jbig2_file_size(const Jbig2Source& source) {
  struct Count {
    std::uint64_t size = 0;
    bool made(ByteView bytes) {
      size += bytes.size();
      return true;
    }
    bool stored(std::size_t, std::size_t n) {
      size += n;
      return true;
    }
  } count;
  walk_jbig2_file(source, count);
  return count.size;
}

Result<void> write_jbig2_file(const Jbig2Source& source,
                              const std::function<Result<void>(ByteView)>& out) {
  // Gathers the small pieces of many segments into writes of about kChunk bytes; a long stored
  // part goes out where it lies.
  constexpr std::size_t kChunk = 256 * 1024;
  struct Write {
    const Jbig2Source& source;
    const std::function<Result<void>(ByteView)>& out;
    Bytes buffer;
    Result<void> status{};

    bool flush() {
      if (!buffer.empty() && status) status = out(buffer);
      buffer.clear();
      return status.has_value();
    }
    bool made(ByteView bytes) {
      buffer.insert(buffer.end(), bytes.begin(), bytes.end());
      return buffer.size() < kChunk || flush();
    }
    bool stored(std::size_t pos, std::size_t n) {
      if (n < kChunk) {
        source.pieces(pos, n, [&](ByteView piece) {
          buffer.insert(buffer.end(), piece.begin(), piece.end());
        });
        return buffer.size() < kChunk || flush();
      }
      if (!flush()) return false;
      source.pieces(pos, n, [&](ByteView piece) {
        if (status) status = out(piece);
      });
      return status.has_value();
    }
  } write{source, out, {}, {}};
  write.buffer.reserve(2 * kChunk);
  if (walk_jbig2_file(source, write)) write.flush();
  return write.status;
}

}  // namespace veltrin
