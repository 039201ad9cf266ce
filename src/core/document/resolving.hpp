// The per-thread record of the objects whose lookup is in progress, which turns a lookup that
// would re-enter itself (a loop through /Length or object streams) into an error, and bounds how
// deeply lookups may nest inside one another.
//
// A value found while a loop or the nesting bound refused one of its inner lookups depends on
// where it was asked for, so caches must not keep it; and a cached value may be handed out only
// where looking it up afresh would refuse nothing either. Each lookup therefore collects what it
// depended on (LookupDeps), and the caches store that beside the value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace veltrin {

struct LookupDeps {
  std::vector<std::uint32_t> objids;  // looked up inside, directly or further in
  std::size_t height = 0;             // levels of lookups nested inside
  bool refused = false;               // an inner lookup met a loop or the nesting bound
  bool used_index = false;            // the object-stream index was consulted

  // True when looking the value up again here, on this thread, would refuse nothing, so a
  // cached copy equals a fresh one.
  bool reusable_here(const void* doc) const;
};

class ResolvingGuard {
 public:
  enum class Status : std::uint8_t { Entered, Circular, TooDeep };

  // Enters the lookup of `objid` in `doc` on this thread, unless it is already in progress or the
  // nesting is at its bound (either is recorded as a refusal in the enclosing lookup).
  ResolvingGuard(const void* doc, std::uint32_t objid);
  ~ResolvingGuard();
  ResolvingGuard(const ResolvingGuard&) = delete;
  ResolvingGuard& operator=(const ResolvingGuard&) = delete;

  Status status() const { return status_; }
  // What this lookup depended on so far (only while Entered).
  const LookupDeps& deps() const;
  // Takes over what a cached value depended on, for the enclosing lookups.
  void adopt(const LookupDeps& deps);

  // Collects, without being a lookup itself, what the lookups made during its life depended on
  // (for values such as a decoded object stream that are cached apart from objects).
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    const LookupDeps& deps() const;
    void adopt(const LookupDeps& deps);

   private:
    std::size_t frame_;
  };

  // Marks the innermost lookup as having consulted the object-stream index, or as refused when
  // the index could not be consulted.
  static void note_index(bool refused);

  // Marks this thread as building the object-stream index of `doc` for its lifetime. The build
  // runs apart from the lookups in progress on this thread, so the index does not depend on
  // which lookup happened to need it first.
  class IndexBuild {
   public:
    explicit IndexBuild(const void* doc);
    ~IndexBuild();
    IndexBuild(const IndexBuild&) = delete;
    IndexBuild& operator=(const IndexBuild&) = delete;

   private:
    const void* doc_;
    struct Saved;
    std::unique_ptr<Saved> saved_;
  };
  static bool building_index(const void* doc);

  static bool in_progress(const void* doc, std::uint32_t objid);

 private:
  const void* doc_;
  std::uint32_t objid_;
  Status status_;
  std::size_t frame_ = 0;
};

}  // namespace veltrin
