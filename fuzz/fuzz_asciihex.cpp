/*
 * Fuzzes the ASCII hex decoder through the shared limited-decoder check, then bounds its unlimited
 * output by the input's length.
 */
#include "core/codec/asciihex.hpp"
#include "limited_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto out = check_limited_decoder(data, size, [](auto in, auto limit) {
    return veltrin::asciihexdecode(in, limit);
  });
  // The bound is one byte per two input bytes plus one, with the limit byte counted in size.
  FUZZ_CHECK(out.size() <= size / 2 + 1);
  return 0;
}

std::vector<std::string> fuzz_seed_inputs() {
  return {"\x10" "48 65 6C 6C 6F>", "\x01" "ABC", "\x00" "4G1>zz",
          "\x20" "0123456789abcdefABCDEF0123456789abcdef\n>"};
}
