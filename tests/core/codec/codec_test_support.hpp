// Small helpers shared by the decoder tests.
#pragma once

#include <string>
#include <string_view>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin::testing {

inline ByteView view(std::string_view s) { return as_bytes(s); }

// The decoded bytes as text, or a marker when a decoder that must not fail did.
inline std::string text_of(const Result<Bytes>& r) {
  if (!r) return "<error: " + r.error().message() + ">";
  return std::string(as_chars(*r));
}

}  // namespace veltrin::testing
