/*
 * Fills and reads a CMap's tables and cuts show-text bytes into CIDs. Explicit codes go to one of
 * three tables by length, and ranges stay in insertion order. `map_code` tries explicit codes
 * before ranges, and every decoding path calls it. `CMapDecoder::next` cuts codes by the
 * code-space ranges when the map has any, else by longest match. `DynCMap` forwards each call to
 * whichever map it holds.
 */
#include "core/font/cmap.hpp"

#include <algorithm>
#include <type_traits>

namespace veltrin {

void CMap::add_code2cid(ByteView code, std::uint32_t cid) {
  if (code.size() == 1) {
    code1_to_cid[code[0]] = cid;
  } else if (code.size() == 2) {
    // The key is the big-endian value of the two bytes: 0x81 0x40 is stored under 0x8140.
    code2_to_cid[static_cast<std::uint16_t>(code[0] << 8 | code[1])] = cid;
  } else {
    // The view is looked up without building a `Bytes`, so a copy is made only when the code is
    // new.
    auto it = code_to_cid.find(code);
    if (it != code_to_cid.end()) {
      it->second = cid;
    } else {
      code_to_cid.emplace(Bytes(code.begin(), code.end()), cid);
    }
  }
}

bool CodespaceRange::contains(ByteView code) const {
  // A code matches only a range of its own length, so a one-byte code never falls inside a
  // two-byte range.
  if (code.size() != low.size() || code.size() != high.size()) return false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    // Each byte is bounded on its own: low 81 40 and high 9F FC hold 85 50 but not 85 30, since
    // 0x30 < 0x40.
    if (code[i] < low[i] || code[i] > high[i]) return false;
  }
  return true;
}

void CMap::add_cid_range(ByteView start, ByteView end, std::uint32_t cid_start) {
  // An index built before this range would not find it, so it is dropped until `index_ranges` runs
  // again.
  range_index.reset();
  ranges.push_back(CidRange{Bytes(start.begin(), start.end()), Bytes(end.begin(), end.end()),
                            cid_start});
}

std::optional<std::string_view> CMap::name() const {
  auto it = attrs.find(std::string_view("CMapName"));
  if (it == attrs.end()) return std::nullopt;
  return std::string_view(it->second);
}

std::vector<std::pair<Bytes, std::uint32_t>> CMap::explicit_mappings() const {
  std::vector<std::pair<Bytes, std::uint32_t>> out;
  out.reserve(code1_to_cid.size() + code2_to_cid.size() + code_to_cid.size());
  for (const auto& [code, cid] : code1_to_cid) out.emplace_back(Bytes{code}, cid);
  for (const auto& [code, cid] : code2_to_cid) {
    out.emplace_back(Bytes{static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)},
                     cid);
  }
  for (const auto& [code, cid] : code_to_cid) out.emplace_back(code, cid);
  return out;
}

std::optional<std::uint32_t> CMap::lookup_code(ByteView code) const {
  switch (code.size()) {
    case 1: {
      // An empty table is skipped before hashing, since many maps have no codes of this length.
      if (code1_to_cid.empty()) return std::nullopt;
      auto it = code1_to_cid.find(code[0]);
      if (it != code1_to_cid.end()) return it->second;
      return std::nullopt;
    }
    case 2: {
      if (code2_to_cid.empty()) return std::nullopt;
      auto it = code2_to_cid.find(static_cast<std::uint16_t>(code[0] << 8 | code[1]));
      if (it != code2_to_cid.end()) return it->second;
      return std::nullopt;
    }
    case 3:
    case 4: {
      if (code_to_cid.empty()) return std::nullopt;
      auto it = code_to_cid.find(code);
      if (it != code_to_cid.end()) return it->second;
      return std::nullopt;
    }
    // Empty codes and codes over four bytes may be stored, but they are never found here.
    default:
      return std::nullopt;
  }
}

std::uint32_t CMap::bytes_to_u32(ByteView bytes) {
  std::uint32_t value = 0;
  // Meant for at most four bytes; with more, only the last four survive the shifts.
  for (std::uint8_t b : bytes) value = value << 8 | b;
  return value;
}

void CMap::index_ranges() {
  // When `build` gives nothing, `range_index` is left as it was.
  if (auto index = CidRangeIndex::build(ranges)) {
    range_index = std::make_shared<const CidRangeIndex>(std::move(*index));
  }
}

CMapDecoder CMap::decode(ByteView bytes) const { return CMapDecoder(*this, bytes); }

std::optional<std::uint32_t> CMap::map_code(ByteView code) const {
  if (auto cid = lookup_code(code)) return cid;
  // With an index the linear scan below is skipped, and the index's answer is final.
  if (range_index) return range_index->find(code);
  const std::size_t b = code.size();
  for (const CidRange& range : ranges) {
    if (range.start.size() != b) continue;
    if (std::lexicographical_compare(code.begin(), code.end(), range.start.begin(),
                                     range.start.end())) {
      continue;  // code < start
    }
    if (std::lexicographical_compare(range.end.begin(), range.end.end(), code.begin(),
                                     code.end())) {
      continue;  // end < code
    }
    // Example: range <8140> to <817E> starting at CID 633, code 81 45, gives 633 + (0x8145 -
    // 0x8140) = 638. A range whose start lies above its end never passes both tests.
    return range.cid_start + (CMap::bytes_to_u32(code) - CMap::bytes_to_u32(range.start));
  }
  return std::nullopt;
}

std::optional<std::uint32_t> CMapDecoder::next_by_codespace() {
  while (pos_ < bytes_.size()) {
    // A code is at most four bytes and never runs past the end of the input.
    const std::size_t longest = std::min<std::size_t>(4, bytes_.size() - pos_);
    std::size_t length = 0;
    // Lengths are tried shortest first, and the first length that some code-space range holds
    // fixes the code.
    for (std::size_t b = 1; b <= longest && length == 0; ++b) {
      const ByteView code = bytes_.subspan(pos_, b);
      for (const CodespaceRange& range : map_->codespace) {
        if (range.contains(code)) {
          length = b;
          break;
        }
      }
    }
    if (length == 0) {
      ++pos_;  // no code starts here: resynchronise on the next byte
      continue;
    }
    const ByteView code = bytes_.subspan(pos_, length);
    pos_ += length;
    // A code of valid length that maps to nothing has already been consumed, so the loop moves on
    // past it whole.
    if (auto cid = map_->map_code(code)) return cid;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> CMapDecoder::next() {
  if (!map_->codespace.empty()) return next_by_codespace();
  while (pos_ < bytes_.size()) {
    const std::size_t longest = std::min<std::size_t>(4, bytes_.size() - pos_);
    // Because pos_ is below the size, `longest` is at least one, and the loop stops after trying
    // `b` = 1.
    for (std::size_t b = longest; b >= 1; --b) {
      if (auto cid = map_->map_code(bytes_.subspan(pos_, b))) {
        pos_ += b;
        return cid;
      }
    }
    ++pos_;  // no code starts here: resynchronise on the next byte
  }
  return std::nullopt;
}

DynCMapDecoder DynCMap::decode(ByteView bytes) const {
  return std::visit(
      [&](const auto& map) -> DynCMapDecoder {
        // A `CMap` is reached through its shared pointer, while the identity maps are held by
        // value.
        if constexpr (std::is_same_v<std::decay_t<decltype(map)>, std::shared_ptr<const CMap>>) {
          return DynCMapDecoder(map->decode(bytes));
        } else {
          return DynCMapDecoder(map.decode(bytes));
        }
      },
      value_);
}

bool DynCMap::is_vertical() const {
  if (const CMap* map = cmap_if()) return map->is_vertical();
  if (const auto* id = std::get_if<IdentityCMap>(&value_)) return id->is_vertical();
  return std::get<IdentityCMapByte>(value_).is_vertical();
}

const CMap* DynCMap::cmap_if() const {
  const auto* map = std::get_if<std::shared_ptr<const CMap>>(&value_);
  return map ? map->get() : nullptr;
}

}  // namespace veltrin
