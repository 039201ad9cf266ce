// The lazy sequence of character ids that every code map's decode returns: a decoder with
// `next()`, walked with a range-for loop or collected once by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace veltrin {

// Input iterator over a decoder's `next()`; it ends where the decoder gives nothing more.
template <typename Decoder>
class CidIterator {
 public:
  using value_type = std::uint32_t;
  using difference_type = std::ptrdiff_t;

  CidIterator() = default;
  explicit CidIterator(Decoder* decoder) : decoder_(decoder) { advance(); }

  std::uint32_t operator*() const { return *current_; }
  CidIterator& operator++() {
    advance();
    return *this;
  }
  void operator++(int) { advance(); }
  bool operator==(std::default_sentinel_t) const { return !current_.has_value(); }

 private:
  void advance() { current_ = decoder_->next(); }

  Decoder* decoder_ = nullptr;
  std::optional<std::uint32_t> current_;
};

// Mixed into each decoder: range-for support and collecting. Nothing is decoded before the
// first element is asked for.
template <typename Decoder>
class CidSequence {
 public:
  CidIterator<Decoder> begin() { return CidIterator<Decoder>(static_cast<Decoder*>(this)); }
  std::default_sentinel_t end() const { return std::default_sentinel; }

  // The remaining CIDs, in order.
  std::vector<std::uint32_t> collect() {
    std::vector<std::uint32_t> out;
    auto& self = *static_cast<Decoder*>(this);
    while (auto cid = self.next()) out.push_back(*cid);
    return out;
  }
};

}  // namespace veltrin
