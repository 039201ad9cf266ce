#include "core/codec/lzw.hpp"

#include <algorithm>
#include <array>

namespace veltrin {

namespace {

constexpr unsigned kClear = 256;
constexpr unsigned kEndOfData = 257;
constexpr unsigned kFirstFree = 258;
constexpr unsigned kTableSize = 4096;
constexpr unsigned kMinWidth = 9;
constexpr unsigned kMaxWidth = 12;

// Codes most significant bit first.
class CodeReader {
 public:
  explicit CodeReader(ByteView data) : data_(data) {}

  // False when fewer than `width` bits remain.
  bool read(unsigned width, unsigned& code) {
    while (held_ < width) {
      if (pos_ >= data_.size()) return false;
      bits_ = (bits_ << 8) | data_[pos_++];
      held_ += 8;
    }
    held_ -= width;
    code = (bits_ >> held_) & ((1u << width) - 1);
    return true;
  }

 private:
  ByteView data_;
  std::size_t pos_ = 0;
  std::uint32_t bits_ = 0;  // never more than 19 meaningful bits
  unsigned held_ = 0;
};

// A table entry's string is a stretch of the output written earlier: every entry is the
// previous code's string plus the first byte of the string that followed it, and that string
// was written right after it. So an entry is just where that stretch starts and its length.
struct Entry {
  std::size_t pos;
  std::size_t len;
};

}  // namespace

Result<Bytes> lzwdecode_with_earlychange(ByteView data, std::int32_t early_change,
                                         OutputLimit limit) {
  const std::size_t cap = output_cap(limit);
  const unsigned early = early_change != 0 ? 1 : 0;
  Bytes out;
  out.reserve(std::min(cap, data.size() * 2));
  std::array<Entry, kTableSize> table;
  CodeReader reader(data);
  unsigned width = kMinWidth;
  unsigned next = kFirstFree;
  bool have_prev = false;
  Entry prev{};
  unsigned code = 0;

  while (out.size() < cap && reader.read(width, code)) {
    if (code == kClear) {
      width = kMinWidth;
      next = kFirstFree;
      have_prev = false;
      continue;
    }
    if (code == kEndOfData) break;
    Entry cur;
    if (code < kClear) {
      cur = {out.size(), 1};
      out.push_back(std::uint8_t(code));
    } else {
      if (!have_prev || code > next) break;
      // code == next is the string this very code defines: the previous string plus its own
      // first byte. Its copy overlaps itself by one byte, which a forward copy fills in time.
      const Entry src = code == next ? Entry{prev.pos, prev.len + 1} : table[code];
      const std::size_t start = out.size();
      cur = {start, src.len};
      const std::size_t n = std::min(src.len, cap - start);
      out.resize(start + n);
      std::uint8_t* o = out.data();
      if (src.pos + n <= start) {
        std::copy(o + src.pos, o + src.pos + n, o + start);
      } else {
        for (std::size_t i = 0; i < n; ++i) o[start + i] = o[src.pos + i];
      }
    }
    if (have_prev && next < kTableSize) {
      table[next++] = {prev.pos, prev.len + 1};
      if (next + early >= (1u << width) && width < kMaxWidth) ++width;
    }
    prev = cur;
    have_prev = true;
  }
  return out;
}

Result<Bytes> lzwdecode(ByteView data, OutputLimit limit) {
  return lzwdecode_with_earlychange(data, 1, limit);
}

}  // namespace veltrin
