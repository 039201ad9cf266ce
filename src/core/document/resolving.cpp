#include "core/document/resolving.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/limits.hpp"

namespace veltrin {

namespace {

// Small (bounded by the nesting limit), so a vector beats a hash set.
thread_local std::vector<std::pair<const void*, std::uint32_t>> t_resolving;
thread_local std::vector<const void*> t_building_index;

}  // namespace

ResolvingGuard::ResolvingGuard(const void* doc, std::uint32_t objid) : doc_(doc), objid_(objid) {
  if (in_progress(doc, objid)) {
    status_ = Status::Circular;
  } else if (t_resolving.size() >= limits::kMaxObjectLookupDepth) {
    status_ = Status::TooDeep;
  } else {
    t_resolving.emplace_back(doc, objid);
    status_ = Status::Entered;
  }
}

ResolvingGuard::~ResolvingGuard() {
  if (status_ != Status::Entered) return;
  auto it = std::find(t_resolving.rbegin(), t_resolving.rend(), std::pair{doc_, objid_});
  if (it != t_resolving.rend()) t_resolving.erase(std::next(it).base());
}

bool ResolvingGuard::in_progress(const void* doc, std::uint32_t objid) {
  return std::find(t_resolving.begin(), t_resolving.end(), std::pair{doc, objid}) !=
         t_resolving.end();
}

ResolvingGuard::IndexBuild::IndexBuild(const void* doc) : doc_(doc) {
  t_building_index.push_back(doc);
}

ResolvingGuard::IndexBuild::~IndexBuild() {
  auto it = std::find(t_building_index.rbegin(), t_building_index.rend(), doc_);
  if (it != t_building_index.rend()) t_building_index.erase(std::next(it).base());
}

bool ResolvingGuard::building_index(const void* doc) {
  return std::find(t_building_index.begin(), t_building_index.end(), doc) !=
         t_building_index.end();
}

}  // namespace veltrin
