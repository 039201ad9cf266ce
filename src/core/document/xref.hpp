// One cross-reference section: where each object of the section lives, and its trailer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "core/model/objects.hpp"

namespace veltrin {

struct XRefEntry {
  // Byte offset of the object header, or the index within the object stream.
  std::size_t offset = 0;
  std::uint32_t genno = 0;
  bool in_stream = false;
  std::optional<std::uint32_t> stream_objid;
};

struct XRef {
  std::unordered_map<std::uint32_t, XRefEntry> offsets;
  PDFDict trailer;
  // Only the section built by the whole-file scan.
  bool is_fallback = false;
};

}  // namespace veltrin
