#include "core/codec/ascii85.hpp"
#include "limited_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto out = check_limited_decoder(data, size, [](auto in, auto limit) {
    return veltrin::ascii85decode(in, limit);
  });
  // Every five characters (or one "z") make at most four bytes.
  FUZZ_CHECK(out.size() <= 4 * size);
  return 0;
}

std::vector<std::string> fuzz_seed_inputs() {
  return {"\x10<~87cURD]j7BEbo7~>", "\x02z!!z87cU", std::string("\x05uuuuus8W-\"", 11),
          "\x01<~~>", "\x40 8 7 c\n\tU\x80R~"};
}
