#include "core/parser/unclosed_strings.hpp"

#include <limits>

namespace veltrin {

namespace {

bool test_bit(const std::vector<std::uint64_t>& bits, std::size_t i) {
  return (bits[i / 64] >> (i % 64)) & 1;
}
void set_bit(std::vector<std::uint64_t>& bits, std::size_t i) {
  bits[i / 64] |= std::uint64_t{1} << (i % 64);
}

}  // namespace

bool UnclosedStrings::known_unclosed(std::size_t pos) const {
  if (!ready_.load(std::memory_order_acquire) || pos >= data_.size()) return false;
  return test_bit(unclosed_, pos);
}

void UnclosedStrings::note_unclosed(std::size_t pos) const {
  if (pos >= data_.size() || data_.size() - pos < kBuildAfter) return;
  std::call_once(once_, [this] { build(); });
}

void UnclosedStrings::build() const {
  // Inside a string a backslash hides the byte after it, and a run of backslashes always starts
  // after the "(" that opened the string, so whether a byte is hidden does not depend on where
  // the string began. With C(x) the count of visible "(" minus visible ")" up to x, a string
  // opened at q closes at the first x > q where C(x) = C(q) - 1, so it stays open exactly when
  // no later C(x) is below C(q).
  const std::size_t n = data_.size();
  std::vector<std::uint64_t> hidden((n + 63) / 64, 0);
  std::int64_t total = 0;
  for (std::size_t x = 0; x < n; ++x) {
    if (test_bit(hidden, x)) continue;
    const std::uint8_t b = data_[x];
    if (b == '(') {
      ++total;
    } else if (b == ')') {
      --total;
    } else if (b == '\\' && x + 1 < n) {
      set_bit(hidden, x + 1);
    }
  }
  std::vector<std::uint64_t> bits((n + 63) / 64, 0);
  std::int64_t count = total;  // C(x), walking down from the end
  std::int64_t later_min = std::numeric_limits<std::int64_t>::max();
  for (std::size_t x = n; x-- > 0;) {
    if (later_min >= count) set_bit(bits, x);
    if (count < later_min) later_min = count;
    if (!test_bit(hidden, x)) {
      if (data_[x] == '(') --count;
      if (data_[x] == ')') ++count;
    }
  }
  unclosed_ = std::move(bits);
  ready_.store(true, std::memory_order_release);
}

}  // namespace veltrin
