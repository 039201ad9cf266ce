// Plane: a spatial index over items with boxes, answering "which live items overlap this box"
// and "does some live item overlapping this box satisfy a condition". Items keep their
// insertion order and ids (positions) for good; removal only marks them dead.
//
// The first non-empty batch given to a fresh plane goes into a static packed R-tree, built in
// one pass (the layout analysis loads all of a page's boxes this way); everything that enters
// later goes into a dynamic R*-tree. Overlap is strict: boxes that only touch do not overlap.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

#include "core/utils/dynamic_rtree.hpp"
#include "core/utils/geometry.hpp"
#include "core/utils/packed_rtree.hpp"

namespace veltrin {

// Strict overlap of a query box with an item box. The query is taken as given, not normalised.
inline bool strictly_overlaps(const Rect& query, const Rect& box) {
  return query.x0 < box.x1 && query.x1 > box.x0 && query.y0 < box.y1 && query.y1 > box.y0;
}

// T tells its box through `bbox()` (see HasBBox); `remove` also needs T's equality.
template <HasBBox T>
class Plane {
 public:
  Plane() = default;
  // The box and the grid size are accepted for the callers' sake and not used.
  explicit Plane(const Rect& /*bbox*/, std::int32_t /*gridsize*/ = 50) {}

  Plane(Plane&&) noexcept = default;
  Plane& operator=(Plane&&) noexcept = default;

  // Appends a batch. On a fresh plane (no item, no tree) it becomes the static tree.
  void extend(std::vector<T>&& items) {
    const std::size_t first = seq_.size();
    if (items.empty()) return;
    reserve_more(items.size());
    for (T& item : items) append(std::move(item));
    index_batch(first);
  }
  template <std::ranges::input_range R>
    requires std::convertible_to<std::ranges::range_reference_t<R>, const T&>
  void extend(const R& items) {
    if constexpr (!std::ranges::sized_range<R>) {
      // Without a size nothing can be reserved, and appending could move items that a lazy view
      // over this plane is still reading: take the items first.
      std::vector<T> taken;
      for (const T& item : items) taken.push_back(T(item));
      extend(std::move(taken));
    } else {
      const std::size_t first = seq_.size();
      reserve_more(std::ranges::size(items));
      for (const T& item : items) append(T(item));
      if (seq_.size() != first) index_batch(first);
    }
  }

  // Appends one item; it always goes to the dynamic tree, even on a fresh plane.
  void add(T item) {
    const std::size_t id = seq_.size();
    append(std::move(item));
    dynamic_.insert(id, bboxes_[id]);
  }

  std::vector<std::pair<std::size_t, const T*>> find_with_indices(const Rect& query) const {
    std::vector<std::pair<std::size_t, const T*>> out;
    out.reserve(16);
    collect(query, [&](std::size_t id) { out.emplace_back(id, &seq_[id]); });
    return out;
  }

  // The live items strictly overlapping `query`: static-tree hits first, then dynamic ones.
  std::vector<const T*> find(const Rect& query) const {
    std::vector<const T*> out;
    out.reserve(16);
    collect(query, [&](std::size_t id) { out.push_back(&seq_[id]); });
    return out;
  }

  // Removes the first live item equal to `item`; false when there is none.
  bool remove(const T& item)
    requires std::equality_comparable<T>
  {
    for (std::size_t id = 0; id < seq_.size(); ++id) {
      if (alive_[id] && seq_[id] == item) return remove_by_id(id);
    }
    return false;
  }

  // Marks the item dead. False only for an id that was never given out; an item already
  // removed answers true again but is not counted twice.
  bool remove_by_id(std::size_t id) {
    if (id >= seq_.size()) return false;
    if (!alive_[id]) return true;
    alive_[id] = false;
    --alive_count_;
    if (id >= static_count_) dynamic_.remove(id, bboxes_[id]);
    return true;
  }

  // True as soon as pred(item) holds for a live item strictly overlapping `query`; the
  // predicate is not called after that. Reuses the plane's traversal stack: allocates nothing.
  template <typename Pred>
  bool any_with_indices(const Rect& query, Pred&& pred) {
    if (has_nan(query)) return false;
    auto test = [&](std::size_t id) {
      return alive_[id] && strictly_overlaps(query, bboxes_[id]) && pred(std::as_const(seq_[id]));
    };
    if (static_count_ != 0 &&
        static_tree_.search(query, static_search_stack_,
                            [&](std::size_t id) { return id < static_count_ && test(id); })) {
      return true;
    }
    if (dynamic_.empty()) return false;
    return dynamic_.search(DynamicRTree::envelope(query), &call<decltype(test)>, &test);
  }

  std::size_t size() const { return seq_.size(); }
  std::size_t alive_count() const { return alive_count_; }
  std::size_t static_count() const { return static_count_; }
  bool is_alive(std::size_t id) const { return id < alive_.size() && alive_[id]; }
  const std::vector<T>& seq() const { return seq_; }
  const std::vector<Rect>& bboxes() const { return bboxes_; }

 private:
  template <typename F>
  static bool call(void* f, std::size_t id) {
    return (*static_cast<F*>(f))(id);
  }

  static bool has_nan(const Rect& r) {
    return r.x0 != r.x0 || r.y0 != r.y0 || r.x1 != r.x1 || r.y1 != r.y1;
  }

  void reserve_more(std::size_t n) {
    seq_.reserve(seq_.size() + n);
    bboxes_.reserve(bboxes_.size() + n);
    alive_.reserve(alive_.size() + n);
  }

  void append(T&& item) {
    bboxes_.push_back(item.bbox());
    seq_.push_back(std::move(item));
    alive_.push_back(true);
    ++alive_count_;
  }

  // Indexes the items from `first` on, just appended as one batch.
  void index_batch(std::size_t first) {
    if (first == 0 && static_count_ == 0 && dynamic_.empty()) {
      static_tree_ = PackedRTree(std::span<const Rect>(bboxes_));
      static_count_ = bboxes_.size();
      static_search_stack_.reserve(static_tree_.max_stack_depth());
      return;
    }
    for (std::size_t id = first; id < seq_.size(); ++id) dynamic_.insert(id, bboxes_[id]);
  }

  // Calls emit(id) for each live id strictly overlapping `query`, static hits first.
  template <typename Emit>
  void collect(const Rect& query, Emit&& emit) const {
    if (has_nan(query)) return;
    auto keep = [&](std::size_t id) {
      if (alive_[id] && strictly_overlaps(query, bboxes_[id])) emit(id);
      return false;
    };
    if (static_count_ != 0) {
      std::vector<std::size_t> stack;
      stack.reserve(static_tree_.max_stack_depth());
      static_tree_.search(query, stack, [&](std::size_t id) {
        return id < static_count_ && keep(id);
      });
    }
    if (!dynamic_.empty()) {
      dynamic_.search(DynamicRTree::envelope(query), &call<decltype(keep)>, &keep);
    }
  }

  std::vector<T> seq_;
  std::vector<Rect> bboxes_;
  std::vector<bool> alive_;
  std::size_t alive_count_ = 0;
  PackedRTree static_tree_;
  std::size_t static_count_ = 0;
  DynamicRTree dynamic_;
  std::vector<std::size_t> static_search_stack_;
};

}  // namespace veltrin
