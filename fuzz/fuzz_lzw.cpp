#include "core/codec/lzw.hpp"
#include "limited_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The second byte picks the EarlyChange value (any int32, most of them 0 or 1).
  const std::uint8_t pick = data[1];
  const std::int32_t early = pick < 96 ? 0 : pick < 192 ? 1 : std::int32_t(pick) - 224;
  std::string shifted(reinterpret_cast<const char*>(data), size);
  shifted.erase(1, 1);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(shifted.data());
  const auto out = check_limited_decoder(bytes, shifted.size(), [&](auto in, auto limit) {
    return veltrin::lzwdecode_with_earlychange(in, early, limit);
  });
  // A 9-bit code makes at most 4096 - 258 + 1 bytes.
  FUZZ_CHECK(out.size() <= 3839 * (8 * size / 9 + 1));
  return 0;
}

std::vector<std::string> fuzz_seed_inputs() {
  return {
      std::string("\x10\x80\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 11),  // the standard's example
      std::string("\xFF\x10\x80\x00\x20\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0\xD0", 17),
      std::string("\x40\xC0\x80\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 16),
  };
}
