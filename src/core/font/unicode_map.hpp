// CID-to-text maps: `UnicodeMap` with explicit entries and arithmetic ranges (what a ToUnicode
// stream or an embedded TrueType cmap gives), `IdentityUnicodeMap`, the built-in maps of Adobe's
// character collections (`CollectionUnicodeMap`), and `DynUnicodeMap`, the one a font stores.
// Text is UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/font/adobe_collections.hpp"
#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// UTF-16BE as text: a final odd byte is ignored, a high surrogate followed by a low one gives
// one character, and every other surrogate unit is dropped.
std::string decode_utf16be_string(ByteView bytes);

struct BfRange {
  std::uint32_t cid_start = 0;
  std::uint32_t cid_end = 0;  // inclusive
  Bytes unicode_bytes;        // UTF-16BE text of cid_start
  bool operator==(const BfRange&) const = default;
};

struct UnicodeMap {
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> attrs;
  bool vertical = false;
  std::unordered_map<std::uint32_t, std::string> cid2unichr;
  std::vector<BfRange> ranges;

  bool is_empty() const { return cid2unichr.empty() && ranges.empty(); }
  void set_vertical(bool v) { vertical = v; }

  // Replaces an earlier entry, except that a no-break space never replaces a single space: a
  // font that maps a code to both keeps the plain space that text extraction expects.
  void add_cid2unichr(std::uint32_t cid, std::string text);
  // The UTF-16BE text of `bytes`; always replaces an earlier entry.
  void add_cid2unichr_bytes(std::uint32_t cid, ByteView bytes);
  // Kept as given; a range whose end lies below its start never matches.
  void add_bf_range(std::uint32_t cid_start, std::uint32_t cid_end, ByteView unicode_bytes);

  // An explicit entry first, else the first range holding the CID: the last (up to four) bytes
  // of its text, read as one big-endian number, are advanced by the CID's distance from the
  // range's start (a carry out of those bytes is dropped).
  std::optional<std::string> get_unichr(std::uint32_t cid) const;
};

// The character whose scalar value is the CID; nothing for surrogates and values above U+10FFFF.
struct IdentityUnicodeMap {
  bool vertical = false;
  std::optional<std::string> get_unichr(std::uint32_t cid) const;
};

// The CID-to-text map a font stores. A `UnicodeMap` is held on the heap and never changes once
// built, so copies share it.
class DynUnicodeMap {
 public:
  using Variant =
      std::variant<std::shared_ptr<const UnicodeMap>, IdentityUnicodeMap, CollectionUnicodeMap>;

  explicit DynUnicodeMap(UnicodeMap map)
      : value_(std::make_shared<const UnicodeMap>(std::move(map))) {}
  explicit DynUnicodeMap(std::shared_ptr<const UnicodeMap> map) : value_(std::move(map)) {}
  explicit DynUnicodeMap(IdentityUnicodeMap map) : value_(map) {}
  explicit DynUnicodeMap(CollectionUnicodeMap map) : value_(map) {}

  std::optional<std::string> get_unichr(std::uint32_t cid) const;

  const Variant& variant() const { return value_; }
  // The `UnicodeMap`, or null for the identity and collection maps.
  const UnicodeMap* unicode_map_if() const;

 private:
  Variant value_;
};

}  // namespace veltrin
