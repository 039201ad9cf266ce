// Short spellings of the objects that font dictionaries are made of, for the font tests.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "core/model/objects.hpp"

namespace veltrin::testing {

using O = PDFObject;

// Each helper forwards to a PDFObject factory so the test tables stay short.
inline PDFObject name(std::string text) { return PDFObject::name(std::move(text)); }
// Always builds a real, even for a whole number, which lets tests tell num(32) from integer(32).
inline PDFObject num(double value) { return PDFObject::real(value); }
inline PDFObject integer(std::int64_t value) { return PDFObject::integer(value); }
inline PDFObject str(std::string_view text) { return PDFObject::string(text); }
inline PDFObject arr(std::initializer_list<PDFObject> items) { return PDFObject::array(items); }

// insert_or_assign means a key repeated in the list keeps its last value.
inline PDFDict dict(std::initializer_list<std::pair<const char*, PDFObject>> entries) {
  PDFDict d;
  for (const auto& [key, value] : entries) d.insert_or_assign(key, value);
  return d;
}
inline PDFObject dict_obj(std::initializer_list<std::pair<const char*, PDFObject>> entries) {
  return PDFObject::dict(dict(entries));
}
// The data is copied byte for byte into the stream; by default the stream is empty.
inline PDFObject stream_obj(std::initializer_list<std::pair<const char*, PDFObject>> entries,
                            std::string_view data = "") {
  return PDFObject::stream(PDFStream(dict(entries), Bytes(data.begin(), data.end())));
}

}  // namespace veltrin::testing
