// The final check of extracted text: it must be valid UTF-8, and when it is not the caller is
// told where it breaks.
#pragma once

#include <optional>
#include <string>

#include "core/model/bytes.hpp"

namespace veltrin {

// Nothing for valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF); otherwise
// "invalid utf-8 sequence of {n} bytes from index {i}" for the first bad sequence (n being the
// bytes that could still have begun a valid one, at least 1), or "incomplete utf-8 byte sequence
// from index {i}" when the bytes end inside a sequence.
std::optional<std::string> utf8_error(ByteView bytes);

}  // namespace veltrin
