// The reader of a CID font's W array: ranges "first last width" and lists "first [w1 w2 ...]".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>

#include "core/model/objects.hpp"

namespace veltrin {

// Looks up an indirect element of the array; nothing when it cannot.
using WidthResolver = std::function<std::optional<PDFObject>(const PDFObjRef&)>;

// CID -> width in glyph units. Numbers collect until three are pending (a range) or an array
// follows (a list starting at the last pending number); anything else is skipped. Numbers
// become CIDs by truncation, clamped to 0 .. 2^32 - 1 (NaN gives 0). A range sets at most
// `limits::kMaxWidthRangeSpan` CIDs from its first, and the whole array at most
// `limits::kMaxWidthEntries` widths; the CIDs beyond keep the font's default width. Without a
// resolver, or when it finds nothing, a reference is skipped. Never fails.
std::unordered_map<std::uint32_t, double> get_widths(std::span<const PDFObject> seq,
                                                     const WidthResolver& resolver = {});

}  // namespace veltrin
