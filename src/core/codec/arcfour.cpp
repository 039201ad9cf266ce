/*
 * The constructor mixes the key into a 256-byte permutation. process_in_place then steps i and j
 * through it and XORs each data byte with one byte it selects. Both indices are stored back, so
 * successive calls continue one key stream.
 */
#include "core/codec/arcfour.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace veltrin {

Arcfour::Arcfour(ByteView key) {
  if (key.empty() || key.size() > 256) {
    std::fputs("RC4 key must be 1-256 bytes\n", stderr);
    std::abort();
  }
  for (std::size_t k = 0; k < 256; ++k) state_[k] = static_cast<std::uint8_t>(k);
  std::uint8_t j = 0;
  for (std::size_t k = 0; k < 256; ++k) {
    // The uint8_t casts keep j in 0..255, and k % key.size() repeats a short key across all 256
    // steps.
    j = static_cast<std::uint8_t>(j + state_[k] + key[k % key.size()]);
    std::swap(state_[k], state_[j]);
  }
}

void Arcfour::process_in_place(std::span<std::uint8_t> data) {
  std::uint8_t i = i_;
  std::uint8_t j = j_;
  for (std::uint8_t& byte : data) {
    i = static_cast<std::uint8_t>(i + 1);
    j = static_cast<std::uint8_t>(j + state_[i]);
    std::swap(state_[i], state_[j]);
    byte ^= state_[static_cast<std::uint8_t>(state_[i] + state_[j])];
  }
  i_ = i;
  j_ = j;
}

Bytes Arcfour::process(ByteView data) {
  Bytes out(data.begin(), data.end());
  process_in_place(out);
  return out;
}

}  // namespace veltrin
