// Group 4 decoding of arbitrary bits: bounded, the same whether the data comes in one call or
// in two, and the same lines from the decoder that keeps lines as their changes.
#include <algorithm>

#include "core/codec/ccitt_decoder.hpp"
#include "core/codec/ccitt_runs.hpp"
#include "fuzz_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // Header: width (0 to 1023: every input bit may complete a line, so wider lines only slow the
  // search down), flags, where to split the rest.
  const std::size_t width = ((std::size_t(data[0]) << 8) | data[1]) & 0x03FF;
  const bool bytealign = (data[2] & 1) != 0;
  const bool reversed = (data[2] & 2) != 0;
  const veltrin::ByteView body(data + 4, size - 4);
  const std::size_t split = body.empty() ? 0 : data[3] % (body.size() + 1);

  veltrin::CCITTFaxDecoder whole(width, bytealign, reversed);
  whole.feedbytes(body);
  veltrin::CCITTFaxDecoder parts(width, bytealign, reversed);
  parts.feedbytes(body.first(split));
  parts.feedbytes(body.subspan(split));
  const veltrin::Bytes out = whole.close();
  FUZZ_CHECK(out == parts.close());
  // Lines of the width, at most one per input bit.
  const std::size_t stride = (width + 7) / 8;
  if (stride > 0) {
    FUZZ_CHECK(out.size() % stride == 0);
    FUZZ_CHECK(out.size() / stride <= 8 * body.size());
  }
  // The decoder that keeps lines as their changes completes the same lines.
  if (width > 0) {
    veltrin::CCITTRunDecoder runs(width, bytealign);
    runs.feedbytes(body.first(split));
    runs.feedbytes(body.subspan(split));
    veltrin::Bytes packed;
    for (std::size_t i = 0; i < runs.completed(); ++i) {
      const std::size_t start = packed.size();
      packed.resize(start + (width + 7) / 8, 0);
      // White pixels are 1 bits, as the decoder above writes them unless reversed.
      const auto changes = runs.completed_line(i);
      std::uint8_t value = 1;
      std::size_t at = 0;
      for (std::size_t x = 0; x < width; ++x) {
        while (at < changes.size() && changes[at] == x) {
          value ^= 1;
          ++at;
        }
        if ((value != 0) != reversed) packed[start + x / 8] |= std::uint8_t(0x80u >> (x % 8));
      }
    }
    FUZZ_CHECK(packed == out);
    FUZZ_CHECK(runs.curpos() == whole.parser().curpos());
  }
  const auto& p = whole.parser();
  FUZZ_CHECK(p.curline().size() == width && p.refline().size() == width);
  FUZZ_CHECK(p.curpos() >= -1 && p.curpos() <= std::int64_t(width));
  FUZZ_CHECK(p.get_bits().size() == std::size_t(std::max<std::int64_t>(p.curpos(), 0)));

  // The steps on their own, from whatever state decoding left, with state set from outside.
  veltrin::CCITTG4Parser q(width, bytealign);
  q.feedbytes(body);
  q.set_curpos(std::int64_t(data[3]) - 2);
  q.set_curline(veltrin::CCITTLine(data[0] % 16, std::int8_t(data[1] & 1)));
  q.do_vertical(std::int32_t(data[2] % 7) - 3);
  q.do_pass();
  q.do_horizontal(data[3], data[0]);
  q.do_uncompressed("0101");
  (void)q.get_bits();
  return 0;
}

std::vector<std::string> fuzz_seed_inputs() {
  return {
      std::string("\x00\x04\x00\x01\x80\xFF", 6),
      std::string("\x00\x04\x01\x00\x32\x80", 6),                    // horizontal 3 + 1
      std::string("\x00\x08\x00\x02\x03\xC1\x00\x10\x01\x00\x10", 11),  // uncompressed, EOFB
      std::string("\x0A\x28\x02\x05\x26\x80\x00\x00\x39\x7C\x47\x23\x80\x00", 14),
      // A 16 x 16 image written by ImageMagick.
      std::string("\x00\x10\x00\x05\x26\xa0\xbf\xcc\x39\x14\x7c\x47\x23\x1f\xff\xf1"
                  "\xcc\x39\x18\xfe\xbb\x58\xfc\x00\x40\x04", 26),
  };
}
