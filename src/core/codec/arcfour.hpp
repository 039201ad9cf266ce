// The RC4 stream cipher. Deciphering is enciphering, so one operation serves both directions.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/model/bytes.hpp"

namespace veltrin {

class Arcfour {
 public:
  // Runs the key schedule. The key must hold 1 to 256 bytes; anything else is a caller's bug and
  // aborts with "RC4 key must be 1-256 bytes" (callers facing file data check the length first).
  explicit Arcfour(ByteView key);

  // Enciphers `data`, continuing the key stream where the previous call stopped.
  Bytes process(ByteView data);
  // The same, writing over the bytes.
  void process_in_place(std::span<std::uint8_t> data);

  const std::array<std::uint8_t, 256>& state() const { return state_; }
  std::uint8_t i() const { return i_; }
  std::uint8_t j() const { return j_; }

 private:
  std::array<std::uint8_t, 256> state_;
  std::uint8_t i_ = 0;
  std::uint8_t j_ = 0;
};

}  // namespace veltrin
