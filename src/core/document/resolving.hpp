// The per-thread record of the objects whose lookup is in progress, which turns a lookup that
// would re-enter itself (a loop through /Length or object streams) into an error, and bounds how
// deeply lookups may nest inside one another.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrin {

class ResolvingGuard {
 public:
  enum class Status : std::uint8_t { Entered, Circular, TooDeep };

  // Enters the lookup of `objid` in `doc` on this thread, unless it is already in progress or the
  // nesting is at its bound.
  ResolvingGuard(const void* doc, std::uint32_t objid);
  ~ResolvingGuard();
  ResolvingGuard(const ResolvingGuard&) = delete;
  ResolvingGuard& operator=(const ResolvingGuard&) = delete;

  Status status() const { return status_; }

  // Marks this thread as building the object-stream index of `doc` for its lifetime.
  class IndexBuild {
   public:
    explicit IndexBuild(const void* doc);
    ~IndexBuild();
    IndexBuild(const IndexBuild&) = delete;
    IndexBuild& operator=(const IndexBuild&) = delete;

   private:
    const void* doc_;
  };
  static bool building_index(const void* doc);

  static bool in_progress(const void* doc, std::uint32_t objid);

 private:
  const void* doc_;
  std::uint32_t objid_;
  Status status_;
};

}  // namespace veltrin
