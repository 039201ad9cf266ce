#include "core/codec/jbig2.hpp"

#include <algorithm>
#include <array>

namespace veltrin {

namespace {

// The retention field's long form: the top three bits of its first byte all set.
constexpr std::uint8_t kLongRetention = 0xE0;

// Header fields are read where they lie when they lie in one piece (almost always), else
// copied into `scratch`: a header costs a few loads, however many segments the data holds.
class Fields {
 public:
  explicit Fields(const Jbig2Source& source) : source_(source) {}

  // The `n` (at most 8) bytes at `pos`, which moves past them; null past the end.
  const std::uint8_t* take(std::size_t& pos, std::size_t n) {
    const std::uint8_t* p = source_.at(pos, n);
    if (p == nullptr) {
      if (!source_.read(pos, n, scratch_.data())) return nullptr;
      p = scratch_.data();
    }
    pos += n;
    return p;
  }
  // Moves `pos` past `n` bytes; false when they pass the end.
  bool skip(std::size_t& pos, std::uint64_t n) const {
    if (pos > source_.size() || source_.size() - pos < n) return false;
    pos += std::size_t(n);
    return true;
  }

 private:
  const Jbig2Source& source_;
  std::array<std::uint8_t, 8> scratch_{};
};

std::uint32_t be(const std::uint8_t* p, std::size_t width) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < width; ++k) v = (v << 8) | p[k];
  return v;
}

}  // namespace

bool Jbig2Source::read(std::size_t pos, std::size_t n, std::uint8_t* out) const {
  if (pos > size() || size() - pos < n) return false;
  pieces(pos, n, [&](ByteView piece) { out = std::copy(piece.begin(), piece.end(), out); });
  return true;
}

bool read_jbig2_segment_header(const Jbig2Source& source, std::size_t pos,
                               Jbig2SegmentHeader& out) {
  Fields fields(source);
  const std::uint8_t* p = fields.take(pos, 6);
  if (p == nullptr) return false;
  out.number = be(p, 4);
  out.flags = p[4];
  out.retention = p[5];
  out.long_retention = (p[5] & kLongRetention) == kLongRetention;
  if (!out.long_retention) {
    out.ref_count = p[5] >> 5;
  } else {
    const std::uint32_t first = p[5];
    p = fields.take(pos, 3);
    if (p == nullptr) return false;
    out.ref_count = ((first << 24) | be(p, 3)) & 0x1FFFFFFF;
    out.retain_at = pos;
    // Checked against the data before anything is sized by the count.
    if (!fields.skip(pos, (std::uint64_t(out.ref_count) + 8) / 8)) return false;
  }
  out.refs_at = pos;
  if (!fields.skip(pos, std::uint64_t(out.ref_count) * jbig2_reference_width(out.number))) {
    return false;
  }
  out.page_at = pos;
  const std::size_t page_width = (out.flags & 0x40) != 0 ? 4 : 1;
  p = fields.take(pos, page_width + 4);
  if (p == nullptr) return false;
  out.page_assoc = be(p, page_width);
  out.data_length = be(p + page_width, 4);
  out.data_at = pos;
  out.end = pos;
  if (out.data_length == kJbig2UnknownLength) {
    // Only an immediate generic region may leave its length open in a PDF; its end would have
    // to be found by decoding it, so reading stops there. Any other such segment has no data.
    return out.seg_type() != kJbig2ImmediateGenericRegion;
  }
  if (!fields.skip(pos, out.data_length)) return false;
  out.end = pos;
  return true;
}

Jbig2SegmentFlags Jbig2StreamReader::parse_flags(std::uint8_t byte) {
  return {(byte & 0x80) != 0, (byte & 0x40) != 0, std::uint8_t(byte & 0x3F)};
}

Result<std::vector<Jbig2Segment>> Jbig2StreamReader::get_segments() {
  const Jbig2Source source(data_);
  std::vector<Jbig2Segment> segments;
  Jbig2SegmentHeader header;
  while (pos_ < data_.size() && read_jbig2_segment_header(source, pos_, header)) {
    Jbig2Segment& seg = segments.emplace_back();
    seg.number = header.number;
    seg.flags = parse_flags(header.flags);
    Jbig2RetentionFlags& rf = seg.retention_flags;
    rf.ref_count = header.ref_count;
    if (!header.long_retention) {
      for (int bit = 0; bit < 5; ++bit) {
        rf.retain_segments.push_back(((header.retention >> bit) & 1) != 0);
      }
    } else {
      const ByteView retain = data_.subspan(header.retain_at, header.refs_at - header.retain_at);
      rf.retain_segments.reserve(retain.size() * 8);
      for (std::uint8_t byte : retain) {
        for (int bit = 0; bit < 8; ++bit) rf.retain_segments.push_back(((byte >> bit) & 1) != 0);
      }
    }
    const std::size_t width = jbig2_reference_width(header.number);
    const ByteView refs = data_.subspan(header.refs_at, header.page_at - header.refs_at);
    rf.ref_segments.reserve(rf.ref_count);
    for (std::size_t i = 0; i < refs.size(); i += width) {
      std::uint32_t v = 0;
      for (std::size_t k = 0; k < width; ++k) v = (v << 8) | refs[i + k];
      rf.ref_segments.push_back(v);
    }
    seg.page_assoc = header.page_assoc;
    seg.data_length = header.data_length;
    const ByteView body = data_.subspan(header.data_at, header.data_size());
    seg.raw_data.assign(body.begin(), body.end());
    pos_ = header.end;
  }
  return segments;
}

}  // namespace veltrin
