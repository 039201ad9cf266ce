#include "core/parser/keyword.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace veltrin {
namespace {

struct Entry {
  std::string_view bytes;
  KeywordId id;
};

constexpr std::array<Entry, kNamedKeywordCount> kEntries = {{
#define VELTRIN_KEYWORD_ENTRY(name, text) {std::string_view(text), KeywordId::name},
    VELTRIN_KEYWORDS(VELTRIN_KEYWORD_ENTRY)
#undef VELTRIN_KEYWORD_ENTRY
}};

constexpr std::array<std::string_view, kNamedKeywordCount + 1> kNames = {{
#define VELTRIN_KEYWORD_NAME(name, text) std::string_view(#name),
    VELTRIN_KEYWORDS(VELTRIN_KEYWORD_NAME)
#undef VELTRIN_KEYWORD_NAME
    std::string_view("Unknown"),
}};

constexpr std::size_t kMaxKeywordLength = [] {
  std::size_t m = 0;
  for (const auto& e : kEntries) m = std::max(m, e.bytes.size());
  return m;
}();

// The entries ordered by (length, bytes), so a lookup is a binary search inside the group of
// its length: a direct match on length and bytes, with no hashing and no allocation.
constexpr std::array<Entry, kNamedKeywordCount> kSorted = [] {
  auto sorted = kEntries;
  std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
    if (a.bytes.size() != b.bytes.size()) return a.bytes.size() < b.bytes.size();
    return a.bytes < b.bytes;
  });
  return sorted;
}();

// kGroupStart[len] .. kGroupStart[len + 1] is the range of kSorted holding words of that length.
constexpr std::array<std::size_t, kMaxKeywordLength + 2> kGroupStart = [] {
  std::array<std::size_t, kMaxKeywordLength + 2> start{};
  std::size_t i = 0;
  for (std::size_t len = 0; len <= kMaxKeywordLength + 1; ++len) {
    while (i < kSorted.size() && kSorted[i].bytes.size() < len) ++i;
    start[len] = i;
  }
  return start;
}();

// One-byte words are the most frequent operators; they get a direct table.
constexpr std::array<KeywordId, 256> kSingleByte = [] {
  std::array<KeywordId, 256> table{};
  table.fill(KeywordId::Unknown);
  for (const auto& e : kEntries) {
    if (e.bytes.size() == 1) table[static_cast<unsigned char>(e.bytes[0])] = e.id;
  }
  return table;
}();

// Two-byte words (Tf, Td, TJ, re, cm, ...) are most of the rest: a direct table as well.
constexpr std::array<KeywordId, 65536> kDoubleByte = [] {
  std::array<KeywordId, 65536> table{};
  table.fill(KeywordId::Unknown);
  for (const auto& e : kEntries) {
    if (e.bytes.size() == 2) {
      table[static_cast<unsigned char>(e.bytes[0]) << 8 | static_cast<unsigned char>(e.bytes[1])] =
          e.id;
    }
  }
  return table;
}();

static_assert(kSorted.size() == 160, "the vocabulary has 160 named keywords");

KeywordId lookup(ByteView bytes) {
  const std::size_t len = bytes.size();
  if (len == 1) return kSingleByte[bytes[0]];
  if (len == 2) return kDoubleByte[static_cast<std::size_t>(bytes[0]) << 8 | bytes[1]];
  if (len == 0 || len > kMaxKeywordLength) return KeywordId::Unknown;
  const std::string_view word = as_chars(bytes);
  const Entry* first = kSorted.data() + kGroupStart[len];
  const Entry* last = kSorted.data() + kGroupStart[len + 1];
  const Entry* it = std::lower_bound(
      first, last, word, [](const Entry& e, std::string_view w) { return e.bytes < w; });
  if (it != last && it->bytes == word) return it->id;
  return KeywordId::Unknown;
}

}  // namespace

Keyword Keyword::from_bytes(ByteView bytes) {
  const KeywordId id = lookup(bytes);
  if (id != KeywordId::Unknown) return Keyword(id);
  return unknown(bytes);
}

ByteView Keyword::as_bytes() const {
  if (id_ == KeywordId::Unknown) return unknown_;
  return veltrin::as_bytes(kEntries[static_cast<std::size_t>(id_)].bytes);
}

std::string Keyword::debug_text() const {
  std::string out(kNames[static_cast<std::size_t>(id_)]);
  if (id_ != KeywordId::Unknown) return out;
  out += "([";
  bool first = true;
  for (unsigned char b : unknown_) {
    if (!first) out += ", ";
    first = false;
    out += std::to_string(static_cast<unsigned>(b));
  }
  out += "])";
  return out;
}

}  // namespace veltrin
