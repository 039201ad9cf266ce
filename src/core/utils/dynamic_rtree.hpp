// The dynamic half of the plane index: an R*-tree of (id, envelope) entries with insertion and
// removal. The tree itself stays in the source file so that its headers do not reach every user
// of the plane.
#pragma once

#include <cstddef>
#include <memory>

#include "core/utils/geometry.hpp"

namespace veltrin {

class DynamicRTree {
 public:
  DynamicRTree();
  DynamicRTree(DynamicRTree&&) noexcept;
  DynamicRTree& operator=(DynamicRTree&&) noexcept;
  ~DynamicRTree();

  // The box with its corners ordered: (min x, min y, max x, max y).
  static Rect envelope(const Rect& box);

  bool empty() const;
  std::size_t size() const;
  // `box` is the item's box as stored; the tree indexes its envelope. A box with a NaN
  // coordinate is not indexed: no query can overlap it, and NaN would poison the envelopes of
  // the nodes above it.
  void insert(std::size_t id, const Rect& box);
  // Takes out the entry with this id that was inserted with `box`; false when there is none.
  bool remove(std::size_t id, const Rect& box);

  // Calls visit(context, id) for every entry whose envelope meets the envelope `query`
  // (inclusive test), depth first in the tree's order, until visit returns true; returns
  // whether it did. Allocates nothing.
  using Visit = bool (*)(void* context, std::size_t id);
  bool search(const Rect& query, Visit visit, void* context) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;  // created on the first insertion
};

}  // namespace veltrin
