// The shared check of the four simple decoders: no limit gives some output; a limit keeps
// exactly the first min(size, limit + 1) bytes of it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "core/codec/output_limit.hpp"
#include "core/error/error.hpp"
#include "core/model/bytes.hpp"
#include "fuzz_target.hpp"

// The first input byte picks the limit (a small one, so cut-offs land everywhere); the rest is
// the encoded data. Returns the unlimited output.
inline veltrin::Bytes check_limited_decoder(
    const std::uint8_t* data, std::size_t size,
    const std::function<veltrin::Result<veltrin::Bytes>(veltrin::ByteView, veltrin::OutputLimit)>&
        decode) {
  if (size == 0) return {};
  const std::size_t limit = data[0] * 3u;
  const veltrin::ByteView input(data + 1, size - 1);
  const auto full = decode(input, std::nullopt);
  const auto cut = decode(input, limit);
  FUZZ_CHECK(full.has_value() && cut.has_value());
  FUZZ_CHECK(cut->size() == std::min(full->size(), limit + 1));
  FUZZ_CHECK(std::equal(cut->begin(), cut->end(), full->begin()));
  return *full;
}
