#include "core/codec/ascii85.hpp"

#include <algorithm>
#include <cstdint>

namespace veltrin {

namespace {

constexpr std::size_t kBlock = 16;

bool is_digit85(std::uint8_t c) { return c >= '!' && c <= 'u'; }

// Five base-85 digits at a time, in 32-bit arithmetic that wraps like the groups it decodes.
class GroupDecoder {
 public:
  GroupDecoder(Bytes& out, std::size_t cap) : out_(out), cap_(cap) {}

  // Returns false once the output is full.
  bool push(std::uint8_t digit) {
    value_ = value_ * 85u + std::uint32_t(digit - '!');
    if (++count_ < 5) return true;
    return emit(4);
  }

  // A final group of n digits is padded with "u" and gives n - 1 bytes.
  void finish() {
    if (count_ == 0) return;
    const int n = count_;
    for (int i = n; i < 5; ++i) value_ = value_ * 85u + 84u;
    emit(n - 1);
  }

  bool full() const { return out_.size() >= cap_; }

 private:
  bool emit(int bytes) {
    const std::uint8_t be[4] = {std::uint8_t(value_ >> 24), std::uint8_t(value_ >> 16),
                                std::uint8_t(value_ >> 8), std::uint8_t(value_)};
    const std::size_t room = cap_ - out_.size();
    out_.insert(out_.end(), be, be + std::min<std::size_t>(std::size_t(bytes), room));
    value_ = 0;
    count_ = 0;
    return !full();
  }

  Bytes& out_;
  std::size_t cap_;
  std::uint32_t value_ = 0;
  int count_ = 0;
};

}  // namespace

Result<Bytes> ascii85decode(ByteView data, OutputLimit limit) {
  const std::size_t cap = output_cap(limit);
  Bytes out;
  if (cap == 0) return out;
  if (data.size() >= 2 && data[0] == '<' && data[1] == '~') data = data.subspan(2);
  data = data.first(std::size_t(std::find(data.begin(), data.end(), '~') - data.begin()));
  out.reserve(std::min(cap, data.size() / 5 * 4 + 4));

  GroupDecoder groups(out, cap);
  std::size_t i = 0;
  while (i < data.size()) {
    // Most of a well-formed stream is plain digits: take sixteen at a time without looking at
    // each one for "z" or characters to skip.
    if (data.size() - i >= kBlock) {
      bool plain = true;
      for (std::size_t k = 0; k < kBlock; ++k) plain &= is_digit85(data[i + k]);
      if (plain) {
        for (std::size_t k = 0; k < kBlock; ++k) {
          if (!groups.push(data[i + k])) return out;
        }
        i += kBlock;
        continue;
      }
    }
    const std::uint8_t c = data[i++];
    if (is_digit85(c)) {
      if (!groups.push(c)) return out;
    } else if (c == 'z') {
      for (int k = 0; k < 5; ++k) {
        if (!groups.push('!')) return out;
      }
    }
  }
  groups.finish();
  return out;
}

}  // namespace veltrin
