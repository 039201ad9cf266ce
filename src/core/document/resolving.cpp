/*
 * Keeps, for each thread, a stack of the object lookups in progress, which ResolvingGuard checks
 * for loops and for depth. Beside it runs a stack of frames that collect the LookupDeps of each
 * lookup or Scope. A guard or scope pushes a frame when it is built, and pop_frame folds that
 * frame into the one beneath when it is destroyed, so dependencies reach every enclosing lookup.
 * reusable_here reads the same state to decide whether a cached value's recorded dependencies
 * would be refused if it were looked up again. IndexBuild sets the whole state aside while a
 * document's object-stream index is built, and restores it afterwards.
 */
#include "core/document/resolving.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "core/limits.hpp"

namespace veltrin {

namespace {

// One collecting level. Only a lookup frame's objid means anything, and it is added to the
// parent's objids when the frame ends.
struct Frame {
  bool is_lookup;  // a ResolvingGuard's frame, else a Scope's
  std::uint32_t objid;
  LookupDeps deps;
};

// resolving holds each open (document, object) pair, frames holds the collectors, and
// building_index holds the documents whose index this thread is building.
struct ThreadState {
  // Small (bounded by the nesting limit), so vectors beat hash sets.
  std::vector<std::pair<const void*, std::uint32_t>> resolving;
  std::vector<Frame> frames;
  std::vector<const void*> building_index;
};

// Being thread_local, lookups on different threads never see each other's loops or depth.
thread_local ThreadState t_state;

// A refused guard pushes no frame of its own, so the refusal is charged to the enclosing frame.
// With no frame open, the refusal is dropped.
void mark_refused() {
  if (!t_state.frames.empty()) t_state.frames.back().deps.refused = true;
}

// Adds what a finished lookup or scope (or a cached value) depended on to the innermost frame.
// A lookup counts itself and one more level of nesting; a scope only passes on its contents.
void merge_into_top(const LookupDeps& deps, std::optional<std::uint32_t> looked_up) {
  if (t_state.frames.empty()) return;
  LookupDeps& top = t_state.frames.back().deps;
  // Example: top objids {3,7} plus a finished lookup of 5 with deps {7,9} and height 1 gives
  // {3,5,7,9}, and a height of at least 2. Sorting then unique keeps the list free of duplicates.
  if (looked_up) top.objids.push_back(*looked_up);
  top.objids.insert(top.objids.end(), deps.objids.begin(), deps.objids.end());
  std::sort(top.objids.begin(), top.objids.end());
  top.objids.erase(std::unique(top.objids.begin(), top.objids.end()), top.objids.end());
  top.height = std::max(top.height, deps.height + (looked_up ? 1 : 0));
  top.refused = top.refused || deps.refused;
  top.used_index = top.used_index || deps.used_index;
}

void pop_frame(std::size_t index) {
  // Frames end in the reverse order of their start: guards and scopes live on the stack.
  if (index + 1 != t_state.frames.size()) return;
  // The frame is moved out before the pop so that no reference into the vector is left dangling.
  Frame frame = std::move(t_state.frames.back());
  t_state.frames.pop_back();
  merge_into_top(frame.deps, frame.is_lookup ? std::optional(frame.objid) : std::nullopt);
}

}  // namespace

bool LookupDeps::reusable_here(const void* doc) const {
  if (refused) return false;
  // Example: with 3 lookups open and a recorded height of 2, reuse needs 5 to be within the bound.
  if (t_state.resolving.size() + height > limits::kMaxObjectLookupDepth) return false;
  // A value that consulted the index is not reused while this thread is building that document's
  // index.
  if (used_index && ResolvingGuard::building_index(doc)) return false;
  return std::none_of(objids.begin(), objids.end(), [doc](std::uint32_t objid) {
    return ResolvingGuard::in_progress(doc, objid);
  });
}

ResolvingGuard::ResolvingGuard(const void* doc, std::uint32_t objid) : doc_(doc), objid_(objid) {
  // The loop check comes before the depth check, so a loop is reported as Circular even at the
  // bound.
  if (in_progress(doc, objid)) {
    status_ = Status::Circular;
    mark_refused();
  } else if (t_state.resolving.size() >= limits::kMaxObjectLookupDepth) {
    status_ = Status::TooDeep;
    mark_refused();
  } else {
    t_state.resolving.emplace_back(doc, objid);
    // Index of the new frame, used by deps, adopt and pop_frame.
    frame_ = t_state.frames.size();
    t_state.frames.push_back(Frame{true, objid, {}});
    status_ = Status::Entered;
  }
}

ResolvingGuard::~ResolvingGuard() {
  if (status_ != Status::Entered) return;
  auto& resolving = t_state.resolving;
  // Searched from the back, and only the last matching entry is erased.
  auto it = std::find(resolving.rbegin(), resolving.rend(), std::pair{doc_, objid_});
  if (it != resolving.rend()) resolving.erase(std::next(it).base());
  pop_frame(frame_);
}

// Precondition: status is Entered, since frame_ is set only on that path.
const LookupDeps& ResolvingGuard::deps() const { return t_state.frames[frame_].deps; }

void ResolvingGuard::adopt(const LookupDeps& deps) {
  if (status_ != Status::Entered) return;
  // Replaces the collected deps rather than merging them, so a cached value's record stands for
  // this lookup when its frame is folded into the parent.
  t_state.frames[frame_].deps = deps;
}

// Scope frames carry no objid: on pop they pass on their contents without adding an object or a
// level.
ResolvingGuard::Scope::Scope() : frame_(t_state.frames.size()) {
  t_state.frames.push_back(Frame{false, 0, {}});
}

ResolvingGuard::Scope::~Scope() { pop_frame(frame_); }

const LookupDeps& ResolvingGuard::Scope::deps() const { return t_state.frames[frame_].deps; }

void ResolvingGuard::Scope::adopt(const LookupDeps& deps) { t_state.frames[frame_].deps = deps; }

void ResolvingGuard::note_index(bool refused) {
  if (t_state.frames.empty()) return;
  LookupDeps& top = t_state.frames.back().deps;
  top.used_index = true;
  top.refused = top.refused || refused;
}

struct ResolvingGuard::IndexBuild::Saved {
  std::vector<std::pair<const void*, std::uint32_t>> resolving;
  std::vector<Frame> frames;
};

// The stacks are moved to the heap and then cleared, because a moved-from vector is only
// guaranteed valid, not empty. Lookups during the build thus start at depth zero with no enclosing
// frame.
ResolvingGuard::IndexBuild::IndexBuild(const void* doc)
    : doc_(doc),
      saved_(std::make_unique<Saved>(
          Saved{std::move(t_state.resolving), std::move(t_state.frames)})) {
  t_state.resolving.clear();
  t_state.frames.clear();
  t_state.building_index.push_back(doc);
}

ResolvingGuard::IndexBuild::~IndexBuild() {
  auto& building = t_state.building_index;
  auto it = std::find(building.rbegin(), building.rend(), doc_);
  if (it != building.rend()) building.erase(std::next(it).base());
  // The building_index entry is removed first, then the saved stacks replace whatever the build
  // left behind.
  t_state.resolving = std::move(saved_->resolving);
  t_state.frames = std::move(saved_->frames);
}

bool ResolvingGuard::building_index(const void* doc) {
  const auto& building = t_state.building_index;
  return std::find(building.begin(), building.end(), doc) != building.end();
}

// A linear scan; the stack stays short because entering is refused at the nesting bound.
bool ResolvingGuard::in_progress(const void* doc, std::uint32_t objid) {
  const auto& resolving = t_state.resolving;
  return std::find(resolving.begin(), resolving.end(), std::pair{doc, objid}) != resolving.end();
}

}  // namespace veltrin
