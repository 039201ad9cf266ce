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

Result<std::size_t> Jbig2StreamWriter::write_file(const std::vector<Jbig2Segment>& segments) {
  const std::size_t before = buf_.size();
  buf_.insert(buf_.end(), kFileHeader.begin(), kFileHeader.end());
  write_segments(segments);

  // The page still open after the last segment gets its end-of-page segment.
  std::uint32_t page = 0;
  for (const Jbig2Segment& seg : segments) {
    if (seg.flags.seg_type == kJbig2EndOfPage) {
      page = 0;
    } else if (seg.page_assoc != 0) {
      page = seg.page_assoc;
    }
  }
  // Numbered after the last segment; end-of-file keeps its number whether or not an
  // end-of-page segment came before it.
  const std::uint32_t last = segments.empty() ? 0 : segments.back().number;
  std::vector<Jbig2Segment> trailer;
  if (page != 0) trailer.push_back(marker_segment(last + 1, kJbig2EndOfPage, page));
  trailer.push_back(marker_segment(last + 2, kJbig2EndOfFile, 0));
  write_segments(trailer);
  return buf_.size() - before;
}

}  // namespace veltrin
