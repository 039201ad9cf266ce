// Owned<T>: a heap-held T with value semantics. Copying copies the pointee, so a tree of
// layout items (a figure inside a page inside a figure) copies deeply like any other value.
// T may be incomplete where Owned<T> is named; it must be complete where an Owned<T> is
// created, copied or destroyed.
#pragma once

#include <memory>
#include <utility>

namespace veltrin {

template <typename T>
class Owned {
 public:
  explicit Owned(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
  Owned(const Owned& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
  Owned(Owned&&) noexcept = default;
  Owned& operator=(const Owned& other) {
    Owned copy(other);
    ptr_.swap(copy.ptr_);
    return *this;
  }
  Owned& operator=(Owned&&) noexcept = default;
  ~Owned() = default;

  T& operator*() { return *ptr_; }
  const T& operator*() const { return *ptr_; }
  T* operator->() { return ptr_.get(); }
  const T* operator->() const { return ptr_.get(); }
  T* get() { return ptr_.get(); }
  const T* get() const { return ptr_.get(); }

  // Compares the pointees; a moved-from Owned equals only another moved-from one.
  friend bool operator==(const Owned& a, const Owned& b) {
    if (!a.ptr_ || !b.ptr_) return !a.ptr_ && !b.ptr_;
    return *a.ptr_ == *b.ptr_;
  }

 private:
  std::unique_ptr<T> ptr_;
};

}  // namespace veltrin
