// A least-recently-used map of shared immutable values. Not synchronised: its owner holds the
// mutex around every call.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veltrin {

template <typename Key, typename Value>
class LruCache {
 public:
  using Shared = std::shared_ptr<const Value>;

  explicit LruCache(std::size_t capacity) : capacity_(capacity) {}

  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return map_.size(); }

  // A hit becomes the most recently used entry.
  Shared get(const Key& key) {
    if (capacity_ == 0) return nullptr;
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    if (it->second != std::prev(order_.end())) {
      order_.splice(order_.end(), order_, it->second);
    }
    return it->second->second;
  }

  // Replaces an entry for the same key; evicts the least recently used one when over capacity.
  void insert(const Key& key, Shared value) {
    if (capacity_ == 0) return;
    if (auto it = map_.find(key); it != map_.end()) {
      order_.erase(it->second);
      map_.erase(it);
    }
    order_.emplace_back(key, std::move(value));
    map_.emplace(key, std::prev(order_.end()));
    if (map_.size() > capacity_) {
      map_.erase(order_.front().first);
      order_.pop_front();
    }
  }

  // Keys from least to most recently used.
  std::vector<Key> keys() const {
    std::vector<Key> out;
    out.reserve(order_.size());
    for (const auto& [k, v] : order_) out.push_back(k);
    return out;
  }

 private:
  using Order = std::list<std::pair<Key, Shared>>;
  std::size_t capacity_;
  Order order_;
  std::unordered_map<Key, typename Order::iterator> map_;
};

}  // namespace veltrin
