// Reading never fails or over-reads; writing what was read and reading it back gives each
// segment in its canonical form, and a second round changes nothing more. The file made a
// segment at a time from the data cut in two is the file of the list.
#include "core/codec/jbig2.hpp"
#include "fuzz_target.hpp"

namespace {

using veltrin::Bytes;
using veltrin::Jbig2Segment;
using veltrin::Jbig2StreamReader;
using veltrin::Jbig2StreamWriter;

// Aborts through FUZZ_CHECK on a reader error, so callers always get a list, possibly empty.
std::vector<Jbig2Segment> read(veltrin::ByteView data) {
  auto r = Jbig2StreamReader(data).get_segments();
  FUZZ_CHECK(r.has_value());
  return std::move(*r);
}

// Checks the count write_segments returns against the buffer's length before taking the buffer.
Bytes encode_all(const std::vector<Jbig2Segment>& segments) {
  Jbig2StreamWriter w;
  const std::size_t n = w.write_segments(segments);
  FUZZ_CHECK(n == w.buffer().size());
  return w.take_buffer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto segments = read(veltrin::ByteView(data, size));
  // The summed raw data is checked against the input's size.
  std::size_t data_bytes = 0;
  for (const auto& s : segments) data_bytes += s.raw_data.size();
  FUZZ_CHECK(data_bytes <= size);

  // Encodes once, reads back with the same segment count, and encodes again: the second encoding
  // must equal the first byte for byte.
  const Bytes once = encode_all(segments);
  const auto reread = read(once);
  FUZZ_CHECK(reread.size() == segments.size());
  FUZZ_CHECK(encode_all(reread) == once);

  Jbig2StreamWriter file;
  const auto written = file.write_file(segments);
  FUZZ_CHECK(written.has_value() && *written == file.buffer().size());
  const Bytes& out = file.buffer();
  // The file must be at least 24 bytes longer than the encoded list; its segments are read from
  // offset 13 on.
  FUZZ_CHECK(out.size() >= 13 + once.size() + 11);
  const auto from_file = read(veltrin::ByteView(out).subspan(13));
  // write_file adds one or two segments, the last of end-of-file type.
  FUZZ_CHECK(from_file.size() == segments.size() + 1 || from_file.size() == segments.size() + 2);
  FUZZ_CHECK(from_file.back().flags.seg_type == veltrin::kJbig2EndOfFile);

  // The first byte picks the cut: with data[0] 0x0A and size 5, split is 10 % 6 = 4, giving parts
  // of 4 and 1 bytes.
  const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
  const veltrin::Jbig2Source source(veltrin::ByteView(data, split),
                                    veltrin::ByteView(data + split, size - split));
  Bytes streamed;
  // Collects each piece the writer emits; the streamed output and the predicted size must both
  // match the file built from the list.
  const auto done = veltrin::write_jbig2_file(source, [&](veltrin::ByteView piece) {
    streamed.insert(streamed.end(), piece.begin(), piece.end());
    return veltrin::Result<void>{};
  });
  FUZZ_CHECK(done.has_value());
  FUZZ_CHECK(streamed == out);
  FUZZ_CHECK(veltrin::jbig2_file_size(source) == out.size());
  return 0;
}

std::vector<std::string> fuzz_seed_inputs() {
  const std::string seg0("\x00\x00\x00\x00\x30\x00\x01\x00\x00\x00\x02\xAA\xBB", 13);
  const std::string seg1("\x00\x00\x01\x2C\x26\x20\x00\x02\x01\x00\x00\x00\x01\x77", 14);
  const std::string seg2(
      "\x00\x00\x01\x2D\x06\xE0\x00\x00\x05\x3F\x00\x01\x00\x02\x00\x03\x01\x2C\x00\x00\x01"
      "\x00\x00\x00\x00", 25);
  const std::string open("\x00\x00\x00\x02\x00\x00\x00\xFF\xFF\xFF\xFF", 11);
  const std::string long_page("\x00\x00\x00\x03\x70\x00\x00\x00\x01\x2C\x00\x00\x00\x00", 14);
  return {seg0 + seg1 + seg2, seg0 + open + long_page, seg2};
}
