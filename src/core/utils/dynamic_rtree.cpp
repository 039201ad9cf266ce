// g++ 12 reports a false -Warray-bounds inside the R*-tree's node-choice code once it is
// inlined here (a fixed-capacity buffer it cannot see the bound of). The pragma must come before
// every include: the warning is located in the standard headers the library's code calls.
#pragma GCC diagnostic ignored "-Warray-bounds"

#include "core/utils/dynamic_rtree.hpp"

#include <cmath>
#include <utility>

#include <boost/geometry.hpp>
#include <boost/geometry/index/detail/rtree/utilities/view.hpp>
#include <boost/geometry/index/rtree.hpp>

namespace veltrin {
namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using Entry = std::pair<BBox, std::size_t>;

// Ids are unique, so an entry is found by its id alone; comparing boxes would add nothing.
struct SameId {
  bool operator()(const Entry& a, const Entry& b) const { return a.second == b.second; }
};

using Tree = bgi::rtree<Entry, bgi::rstar<16>, bgi::indexable<Entry>, SameId>;

BBox to_bbox(const Rect& r) { return BBox(BPoint(r.x0, r.y0), BPoint(r.x1, r.y1)); }

bool meets(const BBox& a, const Rect& q) {
  return !(q.x1 < a.min_corner().get<0>() || q.y1 < a.min_corner().get<1>() ||
           q.x0 > a.max_corner().get<0>() || q.y0 > a.max_corner().get<1>());
}

// A depth-first walk that can stop early. The library's own query iterators allocate their
// stack and its callback queries cannot stop, so the walk goes through its visitor interface;
// the recursion depth is the tree's height.
using MembersHolder = bgi::detail::rtree::utilities::view<Tree>::members_holder;

struct EarlyExitSearch : public MembersHolder::visitor_const {
  using internal_node = MembersHolder::internal_node;
  using leaf = MembersHolder::leaf;

  EarlyExitSearch(const Rect& q, DynamicRTree::Visit v, void* ctx)
      : query(q), visit(v), context(ctx) {}

  void operator()(const internal_node& node) {
    for (const auto& child : bgi::detail::rtree::elements(node)) {
      if (found) return;
      if (meets(child.first, query)) bgi::detail::rtree::apply_visitor(*this, *child.second);
    }
  }

  void operator()(const leaf& node) {
    for (const Entry& entry : bgi::detail::rtree::elements(node)) {
      if (found) return;
      if (meets(entry.first, query) && visit(context, entry.second)) found = true;
    }
  }

  Rect query;
  DynamicRTree::Visit visit;
  void* context;
  bool found = false;
};

bool has_nan(const Rect& r) {
  return std::isnan(r.x0) || std::isnan(r.y0) || std::isnan(r.x1) || std::isnan(r.y1);
}

}  // namespace

struct DynamicRTree::Impl {
  Tree tree;
};

DynamicRTree::DynamicRTree() = default;
DynamicRTree::DynamicRTree(DynamicRTree&&) noexcept = default;
DynamicRTree& DynamicRTree::operator=(DynamicRTree&&) noexcept = default;
DynamicRTree::~DynamicRTree() = default;

Rect DynamicRTree::envelope(const Rect& box) {
  return Rect{std::fmin(box.x0, box.x1), std::fmin(box.y0, box.y1), std::fmax(box.x0, box.x1),
              std::fmax(box.y0, box.y1)};
}

bool DynamicRTree::empty() const { return impl_ == nullptr || impl_->tree.empty(); }

std::size_t DynamicRTree::size() const { return impl_ == nullptr ? 0 : impl_->tree.size(); }

void DynamicRTree::insert(std::size_t id, const Rect& box) {
  if (has_nan(box)) return;
  if (impl_ == nullptr) impl_ = std::make_unique<Impl>();
  impl_->tree.insert(Entry(to_bbox(envelope(box)), id));
}

bool DynamicRTree::remove(std::size_t id, const Rect& box) {
  if (impl_ == nullptr || has_nan(box)) return false;
  return impl_->tree.remove(Entry(to_bbox(envelope(box)), id)) != 0;
}

bool DynamicRTree::search(const Rect& query, Visit visit, void* context) const {
  if (empty()) return false;
  EarlyExitSearch search(query, visit, context);
  bgi::detail::rtree::utilities::view<Tree>(impl_->tree).apply_visitor(search);
  return search.found;
}

}  // namespace veltrin
