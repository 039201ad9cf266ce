// One-shot message digests over several pieces of input.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "core/model/bytes.hpp"

namespace veltrin {

std::array<std::uint8_t, 16> md5(std::initializer_list<ByteView> parts);
std::array<std::uint8_t, 32> sha256(std::initializer_list<ByteView> parts);
Bytes sha384(ByteView data);
Bytes sha512(ByteView data);

}  // namespace veltrin
