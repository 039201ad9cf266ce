// BumpList<T>: a growable list whose storage lives in a BumpRegion. It owns nothing that needs
// freeing, so a whole page of nested lists goes away with the region's reset, and forgetting a
// list can never leak. Growth copies into a fresh, larger array; the old one stays in the region
// until the reset.
//
// A list is a handle into the region: it is only valid until the region's next reset, and it is
// move-only so that two handles never append into the same storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "core/arena/bump.hpp"
#include "core/utils/fatal.hpp"

namespace veltrin {

template <typename T>
class BumpList {
 public:
  BumpList() = default;
  explicit BumpList(BumpRegion& region) : region_(&region) {}
  // A copy of `items` in the region.
  BumpList(BumpRegion& region, std::span<const T> items) : region_(&region) {
    reserve(items.size());
    for (const T& item : items) push_back(item);
  }

  BumpList(const BumpList&) = delete;
  BumpList& operator=(const BumpList&) = delete;
  BumpList(BumpList&& other) noexcept
      : region_(other.region_),
        data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  BumpList& operator=(BumpList&& other) noexcept {
    region_ = other.region_;
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }
  ~BumpList() = default;

  void push_back(T value) { emplace_back(std::move(value)); }
  // Builds the item in place.
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) grow(capacity_ == 0 ? 4 : capacity_ * 2);
    T* item = std::construct_at(data_ + size_, std::forward<Args>(args)...);
    ++size_;
    return *item;
  }
  void reserve(std::size_t capacity) {
    if (capacity > capacity_) grow(capacity);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  std::span<const T> span() const { return {data_, size_}; }

 private:
  void grow(std::size_t capacity) {
    // Elements are abandoned in the old array without being destroyed.
    static_assert(std::is_trivially_destructible_v<T>, "a BumpList never destroys its items");
    if (region_ == nullptr) fatal_error("BumpList: appending to a list without a region");
    T* fresh = region_->allocate_array<T>(capacity);
    for (std::size_t i = 0; i < size_; ++i) std::construct_at(fresh + i, std::move(data_[i]));
    data_ = fresh;
    capacity_ = capacity;
  }

  BumpRegion* region_ = nullptr;
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace veltrin
