#include "core/codec/jbig2.hpp"

#include <algorithm>
#include <array>

namespace veltrin {

namespace {

// The retention field's long form: the top three bits of its first byte all set.
constexpr std::uint8_t kLongRetention = 0xE0;

// A big-endian number of `width` bytes (at most 4) at `pos`, which moves past it.
bool read_be(const Jbig2Source& source, std::size_t& pos, std::size_t width, std::uint32_t& v) {
  std::array<std::uint8_t, 4> bytes{};
  if (!source.read(pos, width, bytes.data())) return false;
  pos += width;
  v = 0;
  for (std::size_t k = 0; k < width; ++k) v = (v << 8) | bytes[k];
  return true;
}

// Moves `pos` past `n` bytes of the source; false when they pass its end.
bool skip(const Jbig2Source& source, std::size_t& pos, std::uint64_t n) {
  if (pos > source.size() || source.size() - pos < n) return false;
  pos += std::size_t(n);
  return true;
}

}  // namespace

bool Jbig2Source::read(std::size_t pos, std::size_t n, std::uint8_t* out) const {
  if (pos > size() || size() - pos < n) return false;
  // Called for every field of every header: no call through a function object.
  if (pos < first_.size()) {
    const std::size_t here = std::min(n, first_.size() - pos);
    std::copy_n(first_.data() + pos, here, out);
    pos += here;
    n -= here;
    out += here;
  }
  if (n > 0) std::copy_n(second_.data() + (pos - first_.size()), n, out);
  return true;
}

void Jbig2Source::pieces(std::size_t pos, std::size_t n,
                         const std::function<void(ByteView)>& each) const {
  if (pos < first_.size()) {
    const std::size_t here = std::min(n, first_.size() - pos);
    if (here > 0) each(first_.subspan(pos, here));
    pos += here;
    n -= here;
  }
  if (n > 0) each(second_.subspan(pos - first_.size(), n));
}

bool read_jbig2_segment_header(const Jbig2Source& source, std::size_t pos,
                               Jbig2SegmentHeader& out) {
  std::uint32_t flags = 0;
  std::uint32_t first = 0;
  if (!read_be(source, pos, 4, out.number) || !read_be(source, pos, 1, flags) ||
      !read_be(source, pos, 1, first)) {
    return false;
  }
  out.flags = std::uint8_t(flags);
  out.retention = std::uint8_t(first);
  out.long_retention = (first & kLongRetention) == kLongRetention;
  if (!out.long_retention) {
    out.ref_count = first >> 5;
  } else {
    std::uint32_t rest = 0;
    if (!read_be(source, pos, 3, rest)) return false;
    out.ref_count = ((first << 24) | rest) & 0x1FFFFFFF;
    out.retain_at = pos;
    // Checked against the data before anything is sized by the count.
    if (!skip(source, pos, (std::uint64_t(out.ref_count) + 8) / 8)) return false;
  }
  out.refs_at = pos;
  if (!skip(source, pos, std::uint64_t(out.ref_count) * jbig2_reference_width(out.number))) {
    return false;
  }
  out.page_at = pos;
  if (!read_be(source, pos, (flags & 0x40) != 0 ? 4 : 1, out.page_assoc)) return false;
  if (!read_be(source, pos, 4, out.data_length)) return false;
  out.data_at = pos;
  out.end = pos;
  if (out.data_length == kJbig2UnknownLength) {
    // Only an immediate generic region may leave its length open in a PDF; its end would have
    // to be found by decoding it, so reading stops there. Any other such segment has no data.
    return out.seg_type() != kJbig2ImmediateGenericRegion;
  }
  if (!skip(source, pos, out.data_length)) return false;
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
