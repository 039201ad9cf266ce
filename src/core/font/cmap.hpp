// Code-to-CID maps: they cut the bytes of a show-text string into character codes and map each
// code to a character id. `CMap` holds explicit codes and ranges and decodes longest match
// first; the two identity maps read fixed-width codes. `DynCMap` is the one a font stores.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/font/cid_sequence.hpp"
#include "core/font/cmap_range_index.hpp"
#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// What every code map offers; dispatched statically.
template <typename M>
concept CMapBase = requires(const M& map, ByteView bytes) {
  { map.decode(bytes).next() } -> std::same_as<std::optional<std::uint32_t>>;
  { map.is_vertical() } -> std::same_as<bool>;
};

struct CidRange {
  Bytes start;
  Bytes end;
  std::uint32_t cid_start = 0;
  bool operator==(const CidRange&) const = default;
};

// Hash and equality of byte-string keys that also take views, so lookups never copy the code.
struct BytesHash {
  using is_transparent = void;
  std::size_t operator()(ByteView b) const noexcept {
    return std::hash<std::string_view>{}(as_chars(b));
  }
};
struct BytesEqual {
  using is_transparent = void;
  bool operator()(ByteView a, ByteView b) const noexcept { return as_chars(a) == as_chars(b); }
};

// A code-space range of an embedded CMap: the codes of its length whose every byte lies between
// the bytes of `low` and `high` at that place.
struct CodespaceRange {
  Bytes low;
  Bytes high;
  bool contains(ByteView code) const;
  bool operator==(const CodespaceRange&) const = default;
};

class CMapDecoder;

struct CMap {
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> attrs;
  bool vertical = false;
  std::unordered_map<std::uint8_t, std::uint32_t> code1_to_cid;
  // Two-byte codes under the big-endian value of their bytes.
  std::unordered_map<std::uint16_t, std::uint32_t> code2_to_cid;
  // Codes of every other length, the empty code and codes longer than four bytes included
  // (those are kept but never matched by decoding).
  std::unordered_map<Bytes, std::uint32_t, BytesHash, BytesEqual> code_to_cid;
  std::vector<CidRange> ranges;
  // Read from an embedded CMap stream. When there are any, they fix the length of each code:
  // the shortest range holding the next bytes; a code of that length that maps to nothing is
  // skipped whole, and a byte that starts no code is skipped alone. Without them, codes are
  // matched longest first.
  std::vector<CodespaceRange> codespace;
  // Built on request for maps with many ranges; a later `add_cid_range` drops it.
  std::shared_ptr<const CidRangeIndex> range_index;

  // A later addition for the same code replaces the earlier one.
  void add_code2cid(ByteView code, std::uint32_t cid);
  // Kept as given: the lengths may differ and the start may lie above the end.
  void add_cid_range(ByteView start, ByteView end, std::uint32_t cid_start);
  void set_vertical(bool v) { vertical = v; }
  bool is_vertical() const { return vertical; }

  // The "CMapName" attribute.
  std::optional<std::string_view> name() const;
  std::vector<CidRange> range_entries() const { return ranges; }
  // One-byte codes first, then two-byte codes, then the others; unordered within each group.
  std::vector<std::pair<Bytes, std::uint32_t>> explicit_mappings() const;

  // Indexes the ranges so that decoding finds a code's range by binary search. Does nothing when
  // some range cannot be indexed (start and end of different lengths).
  void index_ranges();

  // The explicit CID of a code of one to four bytes.
  std::optional<std::uint32_t> lookup_code(ByteView code) const;
  // The explicit CID of a code, else the CID of the first range holding it.
  std::optional<std::uint32_t> map_code(ByteView code) const;
  // The big-endian value of up to four bytes.
  static std::uint32_t bytes_to_u32(ByteView bytes);

  // Borrows the map and the bytes until the sequence is dropped.
  CMapDecoder decode(ByteView bytes) const;
};

// Longest match first: at each position the codes of four bytes down to one are tried, each
// length first among the explicit codes and then among the ranges in insertion order. A byte
// that starts no code is skipped. A map with code-space ranges cuts codes by them instead.
class CMapDecoder : public CidSequence<CMapDecoder> {
 public:
  CMapDecoder(const CMap& map, ByteView bytes) : map_(&map), bytes_(bytes) {}
  std::optional<std::uint32_t> next();

 private:
  std::optional<std::uint32_t> next_by_codespace();

  const CMap* map_;
  ByteView bytes_;
  std::size_t pos_ = 0;
};

// Big-endian pairs; a final odd byte is ignored.
class IdentityDecoder : public CidSequence<IdentityDecoder> {
 public:
  explicit IdentityDecoder(ByteView bytes) : bytes_(bytes) {}
  std::optional<std::uint32_t> next() {
    if (bytes_.size() - pos_ < 2) return std::nullopt;
    const std::uint32_t cid = std::uint32_t{bytes_[pos_]} << 8 | bytes_[pos_ + 1];
    pos_ += 2;
    return cid;
  }

 private:
  ByteView bytes_;
  std::size_t pos_ = 0;
};

// One CID per byte.
class IdentityByteDecoder : public CidSequence<IdentityByteDecoder> {
 public:
  explicit IdentityByteDecoder(ByteView bytes) : bytes_(bytes) {}
  std::optional<std::uint32_t> next() {
    if (pos_ == bytes_.size()) return std::nullopt;
    return bytes_[pos_++];
  }

 private:
  ByteView bytes_;
  std::size_t pos_ = 0;
};

struct IdentityCMap {
  bool vertical = false;
  IdentityDecoder decode(ByteView bytes) const { return IdentityDecoder(bytes); }
  bool is_vertical() const { return vertical; }
};

struct IdentityCMapByte {
  bool vertical = false;
  IdentityByteDecoder decode(ByteView bytes) const { return IdentityByteDecoder(bytes); }
  bool is_vertical() const { return vertical; }
};

class DynCMapDecoder : public CidSequence<DynCMapDecoder> {
 public:
  template <typename D>
  explicit DynCMapDecoder(D decoder) : decoder_(std::move(decoder)) {}
  std::optional<std::uint32_t> next() {
    return std::visit([](auto& d) { return d.next(); }, decoder_);
  }

 private:
  std::variant<CMapDecoder, IdentityDecoder, IdentityByteDecoder> decoder_;
};

// The code map a font stores. A `CMap` is held on the heap and never changes once built, so
// copies share it.
class DynCMap {
 public:
  using Variant = std::variant<std::shared_ptr<const CMap>, IdentityCMap, IdentityCMapByte>;

  DynCMap() : value_(std::make_shared<const CMap>()) {}
  explicit DynCMap(CMap map) : value_(std::make_shared<const CMap>(std::move(map))) {}
  explicit DynCMap(std::shared_ptr<const CMap> map) : value_(std::move(map)) {}
  explicit DynCMap(IdentityCMap map) : value_(map) {}
  explicit DynCMap(IdentityCMapByte map) : value_(map) {}

  // Borrows the map and the bytes until the sequence is dropped.
  DynCMapDecoder decode(ByteView bytes) const;
  bool is_vertical() const;

  const Variant& variant() const { return value_; }
  // The `CMap`, or null for an identity map.
  const CMap* cmap_if() const;

 private:
  Variant value_;
};

static_assert(CMapBase<CMap> && CMapBase<IdentityCMap> && CMapBase<IdentityCMapByte> &&
              CMapBase<DynCMap>);

}  // namespace veltrin
