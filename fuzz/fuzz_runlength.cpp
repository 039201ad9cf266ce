/*
 * Fuzzes the run-length decoder through the shared limited-decoder check, then bounds its
 * unlimited output by the input size.
 */
#include "core/codec/runlength.hpp"
#include "limited_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto out = check_limited_decoder(data, size, [](auto in, auto limit) {
    return veltrin::rldecode(in, limit);
  });
  // Two bytes make at most 128.
  FUZZ_CHECK(out.size() <= 64 * size + 128);
  return 0;
}

// Each seed's first byte is the limit byte, so "\x10" cuts the limited run at 48 bytes.
std::vector<std::string> fuzz_seed_inputs() {
  return {std::string("\x10\x02" "abc\xFE" "x\x80" "y", 9), std::string("\x05\x00" "a\xFF" "b", 5),
          "\x30\x81z\x81z\x05" "abc", "\x02\x7F" "0123456789"};
}
