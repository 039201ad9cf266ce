// Immutable, shared, reference-counted bytes. Slicing shares the owner instead of copying, so a
// stream's raw data, a file mapping and a Python bytes object can all back the same view type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace veltrin {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

class SharedBytes {
 public:
  SharedBytes() = default;
  // Takes the vector over; the bytes are not copied.
  explicit SharedBytes(Bytes&& bytes);
  // A view kept alive by `owner` (a file mapping, a foreign buffer); nothing is copied.
  SharedBytes(std::shared_ptr<const void> owner, ByteView view)
      : owner_(std::move(owner)), view_(view) {}

  static SharedBytes copy_of(ByteView bytes) { return SharedBytes(Bytes(bytes.begin(), bytes.end())); }

  const std::uint8_t* data() const { return view_.data(); }
  std::size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  ByteView view() const { return view_; }
  operator ByteView() const { return view_; }  // NOLINT: a view is what every reader takes
  std::uint8_t operator[](std::size_t i) const { return view_[i]; }

  // The bytes [offset, offset + length), clamped to the buffer, sharing the owner.
  SharedBytes slice(std::size_t offset, std::size_t length) const;
  SharedBytes slice(std::size_t offset) const { return slice(offset, size()); }

  // True when both views share one owner (used to check that copies share their bytes).
  bool shares_owner_with(const SharedBytes& other) const {
    return owner_ != nullptr && owner_ == other.owner_;
  }
  long use_count() const { return owner_.use_count(); }

 private:
  std::shared_ptr<const void> owner_;
  ByteView view_;
};

inline std::string_view as_chars(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline ByteView as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace veltrin
