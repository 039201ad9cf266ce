// What one lookup of an object gives, for tests that compare lookups made in different ways
// (threads, cache sizes): the object, and its decoded data when it is a stream.
#pragma once

#include <cstdint>

#include "core/document/catalog.hpp"

namespace veltrin::testing {

struct ObjectSeen {
  bool ok = false;
  PDFObject object;
  Bytes decoded;
  bool operator==(const ObjectSeen& o) const {
    return ok == o.ok && object == o.object && decoded == o.decoded;
  }
};

inline ObjectSeen look_up(const PDFDocument& doc, std::uint32_t objid) {
  ObjectSeen seen;
  auto obj = doc.getobj_shared(objid);
  if (!obj) return seen;
  seen.ok = true;
  seen.object = **obj;
  if (const PDFStream* stream = (*obj)->stream_if()) {
    seen.decoded = doc.decode_stream(*stream).value_or(Bytes{});
  }
  return seen;
}

}  // namespace veltrin::testing
