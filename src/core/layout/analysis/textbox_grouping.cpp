#include "core/layout/analysis/textbox_grouping.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "core/layout/analysis/grouping_queue.hpp"
#include "core/layout/analysis/spatial/dynamic_tree.hpp"
#include "core/layout/analysis/spatial/node_stats.hpp"
#include "core/layout/analysis/spatial/spatial_node.hpp"
#include "core/utils/fatal.hpp"
#include "core/utils/plane.hpp"

namespace veltrin {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Element numbers are kept in 32 bits in the forest.
constexpr std::size_t kMaxElements = std::numeric_limits<std::uint32_t>::max();

// Per node of a tree, how many elements below it are not merged yet.
class LiveCounts {
 public:
  // A fresh count for the tree's nodes, every element live.
  void reset(const std::vector<SpatialNode>& nodes) {
    live_.clear();
    for (const SpatialNode& node : nodes) live_.push_back(node.count);
  }
  std::size_t at(std::size_t node) const { return live_[node]; }
  // Adds `delta` to `node` and each of its ancestors.
  template <typename ParentOf>
  void add_from(std::size_t node, std::ptrdiff_t delta, ParentOf&& parent_of) {
    for (; node != kNone; node = parent_of(node)) {
      live_[node] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(live_[node]) + delta);
    }
  }
  void append(std::size_t count) { live_.push_back(count); }

 private:
  std::vector<std::size_t> live_;
};

// One grouping run. Elements are named by position: the initial boxes 0 ... n-1, then each new
// group the next one; identifiers equal positions.
//
// Beyond the plain algorithm, the run stops at the last merge; drops queue entries that can only
// yield pairs naming a merged element (and sheds them in bulk when they pile up); holds back the
// refinement of a group's entry whose other node has nothing but merged elements below it (see
// take_frontier); passes an entry that would leave the queue next straight on; and takes merged
// elements out of the plane. None of this changes which entry leaves the queue when, so the
// merges are the same, in the same order. Only the budget (GroupingBudget) can end a run early.
class GroupingRun {
 public:
  GroupingRun(std::span<const LTComponent> boxes, std::span<const std::uint8_t> vertical,
              const GroupingBudget& budget)
      : budget_(budget) {
    const std::size_t n = boxes.size();
    if (vertical.size() != n) fatal_error("grouping: one orientation per box");
    if (n >= kMaxElements / 2) fatal_error("grouping: too many boxes");
    initial_count_ = n;
    forest_.leaves = n;
    const std::size_t capacity = 2 * n - 1;  // n - 1 groups join the n boxes
    components_.reserve(capacity);
    vertical_.reserve(capacity);
    bboxes_.reserve(capacity);
    areas_.reserve(capacity);
    done_.reserve(capacity);
    bbox_ids_.reserve(capacity);
    pairs_queued_.assign(capacity, 0);
    forest_.groups.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Rect box = boxes[i].bbox();
      components_.push_back(boxes[i]);
      vertical_.push_back(vertical[i] != 0);
      bboxes_.push_back(box);
      areas_.push_back(bbox_area(box));
      done_.push_back(0);
      bbox_ids_.push_back({box, i});
    }
    // Into the plane's dynamic index one by one, not as one static batch: merged elements leave
    // the plane (see mark_done), and only the dynamic index lets them go for good, so that
    // later overlap tests do not pass over them again.
    for (std::size_t i = 0; i < n; ++i) plane_.add({bboxes_[i], i});
    std::tie(initial_nodes_, initial_root_) = SpatialNode::build(bbox_ids_);
    dynamic_ = DynamicSpatialTree::build(bbox_ids_);
    index_initial_tree();
    dynamic_live_.reset(dynamic_.nodes);
    const NodeStats& root = initial_nodes_[initial_root_].stats;
    if (root.second_min_py_id != kNoSecondId) {
      queue(*FrontierEntry::new_initial(calc_dist_lower_bound(root, root), initial_root_,
                                        initial_root_, root, root));
    }
  }

  GroupForest run() {
    // n - 1 merges leave one element; whatever is still queued then can merge nothing.
    std::size_t merges_left = initial_count_ - 1;
    while (merges_left != 0) {
      if (queued_ > budget_.max_queued || steps_ > budget_.max_steps) {
        out_of_budget_ = true;
        break;
      }
      std::optional<BestEntry> entry = pop();
      if (!entry) break;
      if (entry->is_frontier()) {
        take_frontier(entry->frontier());
        continue;
      }
      GroupHeapEntry pair = entry->pair();
      if (done_[pair.elem1_idx] || done_[pair.elem2_idx]) continue;
      if (!pair.skip_isany && something_between(pair)) {
        pair.skip_isany = true;
        put_back(pair);
        continue;
      }
      settle_held_back(*entry);
      merge(pair);
      --merges_left;
      shed_stale_entries();
    }
    return finish();
  }

 private:
  // Pairs put back carry their flag as the first key part, so they leave after every entry
  // without it: they wait in a queue of their own, which is only read once the main one is empty.
  // An entry that was found to leave next while it was made skips the queues (`next_`).
  std::optional<BestEntry> pop() {
    ++steps_;
    if (next_) return std::exchange(next_, std::nullopt);
    BestHeap& from = !queue_.empty() ? queue_ : put_back_;
    if (from.empty()) return std::nullopt;
    BestEntry entry = from.top();
    from.pop();
    if (!entry.is_frontier()) count_pair(entry, -1);
    return entry;
  }

  void queue(const BestEntry& entry) {
    ++queued_;
    if (!entry.is_frontier()) count_pair(entry, 1);
    queue_.push(entry);
  }

  void put_back(const GroupHeapEntry& pair) {
    ++queued_;
    count_pair(pair, 1);
    put_back_.push(pair);
  }

  // Keeps the count of queued pairs per element, from which a merge tells how many entries it
  // leaves stale.
  void count_pair(const BestEntry& entry, int delta) {
    const GroupHeapEntry pair = entry.pair();
    pairs_queued_[pair.elem1_idx] += delta;
    pairs_queued_[pair.elem2_idx] += delta;
  }

  struct HeldEntry;
  void hold(const HeldEntry& entry) {
    ++steps_;
    held_back_.push_back(entry);
  }

  // Entries that name merged elements are dropped when they leave the queues; between, they
  // only weigh on them (the put-back queue of a dense page fills with pairs long dead, and on a
  // page of a hundred boxes half of what leaves the queue is such pairs). Once the queues have
  // doubled since they were last cleared, or the merges have left about as many stale pairs as
  // the queues hold (by an estimate that counts a pair once for each of its merged elements, so
  // at least half of them are stale), they are cleared of such entries: pairs with a merged
  // element, and frontier entries that settled() drops. Their order among themselves is what
  // the queue order fixes, so nothing else changes.
  void shed_stale_entries() {
    const std::size_t size = queue_.size() + put_back_.size();
    const bool grown = size >= 2 * size_after_shedding_ + 4096;
    const bool mostly_stale = size >= kMinShedSize && stale_estimate_ >= size;
    if (!grown && !mostly_stale) return;
    auto stale = [this](const BestEntry& entry) {
      if (entry.is_frontier()) return settled(entry.frontier());
      const GroupHeapEntry pair = entry.pair();
      return done_[pair.elem1_idx] != 0 || done_[pair.elem2_idx] != 0;
    };
    queue_.drop_if(stale);
    put_back_.drop_if(stale);
    size_after_shedding_ = queue_.size() + put_back_.size();
    std::fill(pairs_queued_.begin(), pairs_queued_.end(), 0);
    for (const BestHeap* heap : {&queue_, &put_back_}) {
      heap->for_each([this](const BestEntry& entry) {
        if (!entry.is_frontier()) count_pair(entry, 1);
      });
    }
    stale_estimate_ = 0;
  }

  void index_initial_tree() {
    initial_parent_.assign(initial_nodes_.size(), kNone);
    initial_leaf_.assign(initial_count_, kNone);
    for (std::size_t i = 0; i < initial_nodes_.size(); ++i) {
      const SpatialNode& node = initial_nodes_[i];
      if (node.is_leaf()) {
        for (std::size_t e : node.element_indices) initial_leaf_[e] = i;
      } else {
        initial_parent_[*node.left_child] = i;
        initial_parent_[*node.right_child] = i;
      }
    }
    initial_live_.reset(initial_nodes_);
  }

  std::size_t initial_parent(std::size_t node) const { return initial_parent_[node]; }
  std::size_t dynamic_parent(std::size_t node) const {
    return dynamic_.parents[node].value_or(kNone);
  }

  // Whether the entry can only yield pairs that name a merged element: a group's entry once the
  // group is merged; a static-tree entry with no live box on one side (or fewer than two for a
  // node with itself), since the static tree never takes in anything new.
  bool settled(const FrontierEntry& entry) const {
    if (entry.mode.is_group_other()) return done_[entry.mode.group_idx] != 0;
    if (entry.node_a == entry.node_b) return initial_live_.at(entry.node_a) < 2;
    return initial_live_.at(entry.node_a) == 0 || initial_live_.at(entry.node_b) == 0;
  }

  // A frontier entry has left the queue: refine it, unless its pairs would all name merged
  // elements.
  //
  // A group's entry whose other node has only merged elements below it yields no pair as long
  // as the tree stays as it is, that is until the next merge; until then its refinements only
  // queue finer entries. Such entries are held back instead: if the next merge takes the group,
  // they are dropped with all they would have queued; otherwise, just before that merge, they
  // are refined as far as the plain run would have got (settle_held_back). An entry is judged
  // only on the tree as it is at that moment: entries left in the queue are judged again when
  // they leave it, since nodes take in later groups, which a refinement would pair.
  void take_frontier(const FrontierEntry& entry) {
    if (settled(entry)) return;
    if (entry.mode.is_group_other() && dynamic_live_.at(entry.node_b) == 0) {
      hold({entry.node_a, entry.node_b, entry.mode.group_idx, entry.lb_dist, entry.lb_id2, true});
      return;
    }
    batch_.clear();
    expand(entry, true, [this](const BestEntry& child) { batch_.push_back(child); });
    // The refinements of an entry often leave the queue next (a chain of nodes whose bounds lie
    // below everything queued): the first of them goes straight on, the others into the queue.
    auto first = std::min_element(batch_.begin(), batch_.end(), leaves_before);
    if (first != batch_.end() && (queue_.empty() || leaves_before(*first, queue_.top()))) {
      next_ = *first;
      if (first != batch_.end() - 1) *first = batch_.back();
      batch_.pop_back();
    }
    for (const BestEntry& child : batch_) queue(child);
  }

  // Before the merge of `next`, for each held-back entry whose group survives the merge: what
  // would have left the queue before `next` is refined now, the rest is queued. Under a node with
  // no live element no pair comes out. A pair that was put back leaves after every frontier
  // entry, so then nothing would be left to queue.
  void settle_held_back(const BestEntry& next) {
    const GroupHeapEntry pair = next.pair();
    if (pair.skip_isany) {
      held_back_.clear();
      return;
    }
    std::vector<FrontierEntry> work;
    auto route = [&](const BestEntry& entry) {
      if (!entry.is_frontier()) fatal_error("held-back group entry yielded a pair");
      if (leaves_before(entry, next)) {
        work.push_back(entry.frontier());
      } else {
        queue(entry);
      }
    };
    for (const HeldEntry& held : held_back_) {
      if (held.group == pair.elem1_idx || held.group == pair.elem2_idx) continue;
      const PairMode mode = PairMode::group_other(held.group, held.group);
      if (held.keyed) {
        route(FrontierEntry{held.lb_dist, held.group, held.lb_id2, held.node_a, held.node_b, mode,
                            TreeKind::Dynamic});
      } else {
        yield_group(route, false, mode, held.node_a, held.node_b);
      }
      while (!work.empty()) {
        const FrontierEntry entry = work.back();
        work.pop_back();
        ++steps_;
        expand(entry, false, route);
      }
    }
    held_back_.clear();
  }

  // Merged elements also leave the plane: the overlap test would pass over them anyway, and a
  // chain of groups nests each one in the next, so every later test would meet all of them.
  void mark_done(std::size_t e) {
    done_[e] = 1;
    plane_.remove_by_id(e);
    dynamic_live_.add_from(dynamic_.elem_leaf[e], -1,
                           [this](std::size_t n) { return dynamic_parent(n); });
    if (e < initial_count_) {
      initial_live_.add_from(initial_leaf_[e], -1,
                             [this](std::size_t n) { return initial_parent(n); });
    }
  }

  // The pair of elements `a` and `b`, its distance taken with `a` first; `first` and `second` are
  // the pair's own order.
  template <typename Sink>
  void yield_pair(Sink& sink, std::size_t a, std::size_t b, std::size_t first,
                  std::size_t second) {
    const std::int64_t dist = dist_key_from_geom(bboxes_[a], areas_[a], bboxes_[b], areas_[b]);
    sink(GroupHeapEntry{false, dist, first, second, first, second});
  }

  template <typename Sink>
  void yield_initial(Sink& sink, std::size_t x, std::size_t y) {
    const FrontierEntry probe{0, 0, 0, x, y, PairMode::initial_ij(), TreeKind::Initial};
    if (settled(probe)) return;
    const NodeStats& sx = initial_nodes_[x].stats;
    const NodeStats& sy = initial_nodes_[y].stats;
    if (auto entry = FrontierEntry::new_initial(calc_dist_lower_bound(sx, sy), x, y, sx, sy)) {
      sink(*entry);
    }
  }

  // The entry pairing the group of `mode` below node x with node y. With `hold_dead`, an entry
  // whose node y has no live element below it is held back as it is, its key taken only if it
  // is ever needed: the tree does not change while entries are held.
  template <typename Sink>
  void yield_group(Sink& sink, bool hold_dead, const PairMode& mode, std::size_t x,
                   std::size_t y) {
    if (hold_dead && dynamic_live_.at(y) == 0) {
      hold({x, y, mode.group_idx, 0, 0, false});
      return;
    }
    const NodeStats& sy = dynamic_.nodes[y].stats;
    sink(FrontierEntry::new_group_other(calc_dist_lower_bound(dynamic_.nodes[x].stats, sy),
                                        mode.group_id, mode.group_idx, x, y, sy));
  }

  // Hands the entries that replace `entry` to sink(BestEntry); see yield_group for `hold_dead`.
  template <typename Sink>
  void expand(const FrontierEntry& entry, bool hold_dead, Sink&& sink) {
    const bool initial = entry.tree == TreeKind::Initial;
    const std::vector<SpatialNode>& nodes = initial ? initial_nodes_ : dynamic_.nodes;
    const SpatialNode& a = nodes[entry.node_a];
    const SpatialNode& b = nodes[entry.node_b];
    if (a.is_leaf() && b.is_leaf()) {
      expand_leaves(entry, a, b, sink);
      return;
    }
    const bool split_a = !a.is_leaf() && a.count >= b.count;
    const SpatialNode& split = split_a ? a : b;
    const std::size_t left = *split.left_child;
    const std::size_t right = *split.right_child;
    if (!entry.mode.is_group_other()) {
      if (entry.node_a == entry.node_b) {
        yield_initial(sink, left, left);
        yield_initial(sink, right, right);
        yield_initial(sink, left, right);
      } else {
        const std::size_t other = split_a ? entry.node_b : entry.node_a;
        yield_initial(sink, left, other);
        yield_initial(sink, right, other);
      }
      return;
    }
    if (split_a) {
      const std::size_t side = dynamic_.contains_elem(left, entry.mode.group_idx) ? left : right;
      yield_group(sink, hold_dead, entry.mode, side, entry.node_b);
    } else {
      yield_group(sink, hold_dead, entry.mode, entry.node_a, left);
      yield_group(sink, hold_dead, entry.mode, entry.node_a, right);
    }
  }

  template <typename Sink>
  void expand_leaves(const FrontierEntry& entry, const SpatialNode& a, const SpatialNode& b,
                     Sink& sink) {
    if (!entry.mode.is_group_other()) {
      // An initial pair carries the smaller identifier first; its distance is taken with the
      // element met first as `a`.
      auto pair = [&](std::size_t p, std::size_t q) {
        if (!done_[p] && !done_[q]) yield_pair(sink, p, q, std::min(p, q), std::max(p, q));
      };
      const std::vector<std::size_t>& la = a.element_indices;
      if (entry.node_a == entry.node_b) {
        for (std::size_t i = 0; i < la.size(); ++i) {
          for (std::size_t j = i + 1; j < la.size(); ++j) pair(la[i], la[j]);
        }
      } else {
        for (std::size_t p : la) {
          for (std::size_t q : b.element_indices) pair(p, q);
        }
      }
      return;
    }
    const std::size_t g = entry.mode.group_idx;
    if (!dynamic_.contains_elem(entry.node_a, g) || done_[g]) return;
    for (std::size_t q : b.element_indices) {
      if (q == g || done_[q]) continue;
      // The group comes first here, although its identifier is the larger one.
      yield_pair(sink, g, q, g, q);
    }
  }

  // Whether an element other than the two, not merged, strictly overlaps their common box.
  bool something_between(const GroupHeapEntry& pair) {
    const std::size_t e1 = pair.elem1_idx;
    const std::size_t e2 = pair.elem2_idx;
    return plane_.any_with_indices(bbox_union(bboxes_[e1], bboxes_[e2]),
                                   [&](const PlaneElem& item) {
                                     return !done_[item.idx] && item.idx != e1 && item.idx != e2;
                                   });
  }

  void merge(const GroupHeapEntry& pair) {
    const std::size_t e1 = pair.elem1_idx;
    const std::size_t e2 = pair.elem2_idx;
    if (done_[e1] || done_[e2]) fatal_error("grouping: merging a merged element");
    mark_done(e1);
    mark_done(e2);
    stale_estimate_ += pairs_queued_[e1] + pairs_queued_[e2];
    const std::size_t position = add_group(e1, e2);
    const std::uint64_t id = position;
    const Rect box = bbox_union(bboxes_[e1], bboxes_[e2]);
    plane_.add({box, position});
    bboxes_.push_back(box);
    areas_.push_back(bbox_area(box));
    done_.push_back(0);
    bbox_ids_.push_back({box, id});
    insert_group(position, box, id);
  }

  // Enters the new group in the dynamic tree, keeps the live counts, and queues its entry.
  void insert_group(std::size_t position, const Rect& box, std::uint64_t id) {
    const std::size_t old_size = dynamic_.nodes.size();
    const std::size_t leaf = dynamic_.insert(position, box, id, bbox_ids_);
    // A split leaves the old leaf as the parent of two new ones: count those afresh (the group
    // is among them) and add the group from the old leaf upwards.
    std::size_t first_counted = leaf;
    for (std::size_t i = old_size; i < dynamic_.nodes.size(); ++i) {
      std::size_t live = 0;
      for (std::size_t e : dynamic_.nodes[i].element_indices) live += done_[e] == 0;
      dynamic_live_.append(live);
      first_counted = dynamic_parent(leaf);
    }
    dynamic_live_.add_from(first_counted, 1, [this](std::size_t n) { return dynamic_parent(n); });
    const NodeStats& root = dynamic_.nodes[dynamic_.root].stats;
    queue(FrontierEntry::new_group_other(
        calc_dist_lower_bound(dynamic_.nodes[leaf].stats, root), id, position, leaf,
        dynamic_.root, root));
  }

  // A new group of one or two elements, in this order, numbered after every element so far.
  std::size_t add_group(std::size_t first, std::optional<std::size_t> second) {
    const std::size_t position = components_.size();
    GroupNode node;
    node.children[0] = static_cast<std::uint32_t>(first);
    node.count = 1;
    node.vertical = vertical_[first];
    node.component.include(components_[first]);
    if (second) {
      node.children[1] = static_cast<std::uint32_t>(*second);
      node.count = 2;
      node.vertical = node.vertical || vertical_[*second];
      node.component.include(components_[*second]);
    }
    components_.push_back(node.component);
    vertical_.push_back(node.vertical);
    forest_.groups.push_back(node);
    return position;
  }

  // The elements left, as top-level groups. Normally one is left (a lone box is wrapped in a
  // group that is not vertical). When the run stopped for its budget, the elements left are
  // merged in position order instead, each into the group of those before it.
  GroupForest finish() {
    std::vector<std::size_t> left;
    for (std::size_t i = 0; i < done_.size(); ++i) {
      if (!done_[i]) left.push_back(i);
    }
    if (out_of_budget_ && left.size() > 1) {
      std::size_t folded = left.front();
      for (std::size_t i = 1; i < left.size(); ++i) folded = add_group(folded, left[i]);
      left.assign(1, folded);
    }
    for (const std::size_t element : left) {
      if (element >= initial_count_) {
        forest_.roots.push_back(static_cast<std::uint32_t>(element));
      } else {
        const std::size_t wrapped = add_group(element, std::nullopt);
        forest_.groups.back().vertical = false;
        vertical_.back() = false;
        forest_.roots.push_back(static_cast<std::uint32_t>(wrapped));
      }
    }
    return std::move(forest_);
  }

  GroupingBudget budget_;
  std::size_t queued_ = 0;  // entries queued so far
  std::size_t steps_ = 0;   // entries taken from the queues or held back so far
  bool out_of_budget_ = false;
  std::size_t initial_count_ = 0;
  GroupForest forest_;
  // Per element: its box as the groups take it in (the union of their children in merge order)
  // and its orientation.
  std::vector<LTComponent> components_;
  std::vector<bool> vertical_;
  std::vector<Rect> bboxes_;
  std::vector<double> areas_;
  std::vector<std::uint8_t> done_;
  std::vector<BBoxId> bbox_ids_;
  Plane<PlaneElem> plane_;
  std::vector<SpatialNode> initial_nodes_;
  std::size_t initial_root_ = 0;
  std::vector<std::size_t> initial_parent_;
  std::vector<std::size_t> initial_leaf_;
  LiveCounts initial_live_;
  DynamicSpatialTree dynamic_;
  LiveCounts dynamic_live_;
  BestHeap queue_;
  BestHeap put_back_;
  std::size_t size_after_shedding_ = 0;
  // Below this the queues are cheap enough to pop stale entries from one by one.
  static constexpr std::size_t kMinShedSize = 1024;
  // Per element, the pairs naming it in the queues; the stale pairs that merges have left.
  std::vector<std::size_t> pairs_queued_;
  std::size_t stale_estimate_ = 0;
  // A group's entry held back while its node y has no live element (see take_frontier and
  // yield_group): its nodes, its group (position and identifier), and its key when `keyed`.
  struct HeldEntry {
    std::size_t node_a;
    std::size_t node_b;
    std::size_t group;
    std::int64_t lb_dist;
    std::uint64_t lb_id2;
    bool keyed;
  };
  std::vector<HeldEntry> held_back_;
  std::optional<BestEntry> next_;
  std::vector<BestEntry> batch_;
};

}  // namespace

std::vector<LTTextGroup> groups_from_forest(
    const GroupForest& forest, const std::function<TextGroupElement(std::uint32_t)>& leaf) {
  // Groups are made after their children, so one pass in element order builds every tree.
  std::vector<std::optional<TextGroupElement>> made(forest.leaves + forest.groups.size());
  for (std::size_t g = 0; g < forest.groups.size(); ++g) {
    const GroupNode& node = forest.groups[g];
    std::vector<TextGroupElement> children;
    children.reserve(node.count);
    for (std::size_t i = 0; i < node.count; ++i) {
      const std::uint32_t child = node.children[i];
      if (!forest.is_group(child)) {
        children.push_back(leaf(child));
        continue;
      }
      std::optional<TextGroupElement>& nested = made[child];
      if (!nested) fatal_error("grouping: a group taken twice");
      children.push_back(std::move(*nested));
      nested.reset();
    }
    LTTextGroup group(std::move(children), node.vertical);
    group.component = node.component;
    made[forest.leaves + g].emplace(std::in_place_type<Owned<LTTextGroup>>, std::move(group));
  }
  std::vector<LTTextGroup> out;
  out.reserve(forest.roots.size());
  for (const std::uint32_t root : forest.roots) {
    std::optional<TextGroupElement>& element = made[root];
    if (!element) fatal_error("grouping: a top-level group taken twice");
    out.push_back(std::move(*std::get<Owned<LTTextGroup>>(*element)));
    element.reset();
  }
  return out;
}

GroupForest group_textboxes_forest(std::span<const LTComponent> boxes,
                                   std::span<const std::uint8_t> vertical,
                                   const GroupingBudget& budget) {
  if (boxes.empty()) return {};
  return GroupingRun(boxes, vertical, budget).run();
}

std::vector<LTTextGroup> group_textboxes_exact_impl(std::vector<TextGroupElement> elements,
                                                    const GroupingBudget& budget) {
  std::vector<LTComponent> boxes;
  std::vector<std::uint8_t> vertical;
  boxes.reserve(elements.size());
  vertical.reserve(elements.size());
  for (const TextGroupElement& element : elements) {
    boxes.push_back(component_of(element));
    vertical.push_back(element.is_vertical() ? 1 : 0);
  }
  return groups_from_forest(group_textboxes_forest(boxes, vertical, budget),
                            [&elements](std::uint32_t box) { return std::move(elements[box]); });
}

std::vector<LTTextGroup> group_textboxes_exact_impl(std::vector<TextGroupElement> elements) {
  return group_textboxes_exact_impl(std::move(elements), GroupingBudget{});
}

std::vector<LTTextGroup> group_textboxes_exact_owned(const LAParams& /*params*/,
                                                     std::vector<TextBoxType> boxes) {
  std::vector<TextGroupElement> elements;
  elements.reserve(boxes.size());
  for (TextBoxType& box : boxes) {
    elements.emplace_back(std::in_place_type<TextBoxType>, std::move(box));
  }
  return group_textboxes_exact_impl(std::move(elements));
}

}  // namespace veltrin
