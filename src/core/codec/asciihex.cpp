#include "core/codec/asciihex.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace veltrin {

namespace {

constexpr std::size_t kBlock = 16;
constexpr std::uint8_t kSkip = 0x10;
constexpr std::uint8_t kEnd = 0x11;

// Digit values 0 to 15; everything else is skipped except the end mark.
constexpr std::array<std::uint8_t, 256> kHexClass = [] {
  std::array<std::uint8_t, 256> t{};
  t.fill(kSkip);
  for (int c = 0; c < 10; ++c) t['0' + c] = std::uint8_t(c);
  for (int c = 0; c < 6; ++c) {
    t['a' + c] = std::uint8_t(10 + c);
    t['A' + c] = std::uint8_t(10 + c);
  }
  t['>'] = kEnd;
  return t;
}();

}  // namespace

Result<Bytes> asciihexdecode(ByteView data, OutputLimit limit) {
  const std::size_t cap = output_cap(limit);
  Bytes out;
  if (cap == 0) return out;
  out.reserve(std::min(cap, data.size() / 2));
  int high = -1;  // the first digit of a pair, while its partner is awaited
  auto take = [&](std::uint8_t v) {
    if (v >= kSkip) return;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(std::uint8_t((high << 4) | v));
      high = -1;
    }
  };
  std::size_t i = 0;
  while (i < data.size() && out.size() < cap) {
    // A block without the end mark needs no check for it, and at most eight bytes come out of
    // it, so one check of the room left covers the whole block.
    if (data.size() - i >= kBlock && cap - out.size() >= kBlock / 2 &&
        std::memchr(data.data() + i, '>', kBlock) == nullptr) {
      for (std::size_t k = 0; k < kBlock; ++k) take(kHexClass[data[i + k]]);
      i += kBlock;
      continue;
    }
    const std::uint8_t v = kHexClass[data[i++]];
    if (v == kEnd) break;
    take(v);
  }
  // The loop ended at the end mark, at the end of the data or with no room left.
  if (high >= 0 && out.size() < cap) out.push_back(std::uint8_t(high << 4));
  return out;
}

}  // namespace veltrin
