/*
 * Builds and queries CID-to-text maps. Explicit entries are stored as UTF-8 text. Ranges keep
 * their raw UTF-16BE bytes and are decoded on each lookup by arithmetic on their last bytes.
 * DynUnicodeMap forwards each lookup to whichever map its variant holds.
 */
#include "core/font/unicode_map.hpp"

#include <algorithm>
#include <type_traits>

#include "core/font/font_text.hpp"
#include "core/utils/text.hpp"

namespace veltrin {

std::string decode_utf16be_string(ByteView bytes) {
  return decode_utf16be(bytes, UnpairedSurrogates::Drop);
}

void UnicodeMap::add_cid2unichr(std::uint32_t cid, std::string text) {
  // try_emplace leaves an existing entry untouched and creates an empty one otherwise, so the
  // check below compares against the earlier text.
  auto [it, inserted] = cid2unichr.try_emplace(cid);
  if (!inserted && text == "\u00A0" && it->second == " ") return;
  it->second = std::move(text);
}

void UnicodeMap::add_cid2unichr_bytes(std::uint32_t cid, ByteView bytes) {
  cid2unichr[cid] = decode_utf16be_string(bytes);
}

void UnicodeMap::add_bf_range(std::uint32_t cid_start, std::uint32_t cid_end,
                              ByteView unicode_bytes) {
  ranges.push_back(BfRange{cid_start, cid_end, Bytes(unicode_bytes.begin(), unicode_bytes.end())});
}

std::optional<std::string> UnicodeMap::get_unichr(std::uint32_t cid) const {
  if (auto it = cid2unichr.find(cid); it != cid2unichr.end()) return it->second;
  for (const BfRange& range : ranges) {
    if (cid < range.cid_start || cid > range.cid_end) continue;
    // The copy keeps the stored range unchanged while its bytes are adjusted for this CID.
    Bytes bytes = range.unicode_bytes;
    const std::size_t k = std::min<std::size_t>(4, bytes.size());
    const std::size_t tail = bytes.size() - k;
    std::uint32_t value = 0;
    // Example: bytes 00 41 in a range starting at CID 10, looked up for CID 12, give 0x0041 + 2 =
    // 0x0043, which decodes to "C". With more than four bytes, only the last four change.
    for (std::size_t i = tail; i < bytes.size(); ++i) value = value << 8 | bytes[i];
    value += cid - range.cid_start;  // wraps; a carry out of the k bytes is lost below
    for (std::size_t i = 0; i < k; ++i) {
      bytes[bytes.size() - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return decode_utf16be_string(bytes);
  }
  return std::nullopt;
}

std::optional<std::string> IdentityUnicodeMap::get_unichr(std::uint32_t cid) const {
  if (!is_scalar_value(cid)) return std::nullopt;
  return char_text(cid);
}

std::optional<std::string> DynUnicodeMap::get_unichr(std::uint32_t cid) const {
  return std::visit(
      [cid](const auto& map) -> std::optional<std::string> {
        // The UnicodeMap alternative is a pointer and needs ->. The identity and collection maps
        // are held by value.
        if constexpr (std::is_same_v<std::decay_t<decltype(map)>,
                                     std::shared_ptr<const UnicodeMap>>) {
          return map->get_unichr(cid);
        } else {
          return map.get_unichr(cid);
        }
      },
      value_);
}

const UnicodeMap* DynUnicodeMap::unicode_map_if() const {
  // get_if gives null unless the variant holds the shared UnicodeMap.
  const auto* map = std::get_if<std::shared_ptr<const UnicodeMap>>(&value_);
  return map ? map->get() : nullptr;
}

}  // namespace veltrin
