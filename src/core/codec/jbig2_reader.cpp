#include "core/codec/jbig2.hpp"

namespace veltrin {

namespace {

// The retention field's long form: the top three bits of its first byte all set.
constexpr std::uint8_t kLongRetention = 0xE0;

}  // namespace

Jbig2SegmentFlags Jbig2StreamReader::parse_flags(std::uint8_t byte) {
  return {(byte & 0x80) != 0, (byte & 0x40) != 0, std::uint8_t(byte & 0x3F)};
}

bool Jbig2StreamReader::read_bytes(std::size_t n, ByteView& out) {
  if (pos_ > data_.size() || data_.size() - pos_ < n) return false;
  out = data_.subspan(pos_, n);
  pos_ += n;
  return true;
}

bool Jbig2StreamReader::read_u8(std::uint8_t& v) {
  ByteView b;
  if (!read_bytes(1, b)) return false;
  v = b[0];
  return true;
}

bool Jbig2StreamReader::read_be(std::size_t width, std::uint32_t& v) {
  ByteView b;
  if (!read_bytes(width, b)) return false;
  v = 0;
  for (std::uint8_t byte : b) v = (v << 8) | byte;
  return true;
}

bool Jbig2StreamReader::read_segment(Jbig2Segment& seg) {
  std::uint8_t flags = 0;
  if (!read_be(4, seg.number) || !read_u8(flags)) return false;
  seg.flags = parse_flags(flags);

  Jbig2RetentionFlags& rf = seg.retention_flags;
  std::uint8_t first = 0;
  if (!read_u8(first)) return false;
  if ((first & kLongRetention) != kLongRetention) {
    rf.ref_count = first >> 5;
    for (int bit = 0; bit < 5; ++bit) rf.retain_segments.push_back(((first >> bit) & 1) != 0);
  } else {
    std::uint32_t rest = 0;
    if (!read_be(3, rest)) return false;
    rf.ref_count = ((std::uint32_t(first) << 24) | rest) & 0x1FFFFFFF;
    ByteView retain;
    // Read before anything is sized by the count, so a huge count costs nothing.
    if (!read_bytes((std::size_t(rf.ref_count) + 8) / 8, retain)) return false;
    rf.retain_segments.reserve(retain.size() * 8);
    for (std::uint8_t byte : retain) {
      for (int bit = 0; bit < 8; ++bit) rf.retain_segments.push_back(((byte >> bit) & 1) != 0);
    }
  }

  const std::size_t width = jbig2_reference_width(seg.number);
  ByteView refs;
  if (!read_bytes(std::size_t(rf.ref_count) * width, refs)) return false;
  rf.ref_segments.reserve(rf.ref_count);
  for (std::size_t i = 0; i < refs.size(); i += width) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < width; ++k) v = (v << 8) | refs[i + k];
    rf.ref_segments.push_back(v);
  }

  if (!read_be(seg.flags.page_assoc_long ? 4 : 1, seg.page_assoc)) return false;
  if (!read_be(4, seg.data_length)) return false;
  if (seg.data_length == kJbig2UnknownLength) {
    // Only an immediate generic region may leave its length open in a PDF; its end would have
    // to be found by decoding it, so reading stops there. Any other such segment has no data.
    return seg.flags.seg_type != kJbig2ImmediateGenericRegion;
  }
  ByteView body;
  if (!read_bytes(seg.data_length, body)) return false;
  seg.raw_data.assign(body.begin(), body.end());
  return true;
}

Result<std::vector<Jbig2Segment>> Jbig2StreamReader::get_segments() {
  std::vector<Jbig2Segment> segments;
  while (pos_ < data_.size()) {
    Jbig2Segment seg;
    if (!read_segment(seg)) break;
    segments.push_back(std::move(seg));
  }
  return segments;
}

}  // namespace veltrin
