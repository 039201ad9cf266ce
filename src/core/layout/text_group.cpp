// The value semantics of text groups without recursion: a page's grouping can nest one group in
// the next as many times as it has boxes, deeper than any thread stack allows a recursive walk.
#include <utility>
#include <variant>
#include <vector>

#include "core/layout/text_types.hpp"

namespace veltrin {
namespace {

Owned<LTTextGroup>* group_of(TextGroupElement& element) {
  return std::get_if<Owned<LTTextGroup>>(&element);
}
const Owned<LTTextGroup>* group_of(const TextGroupElement& element) {
  return std::get_if<Owned<LTTextGroup>>(&element);
}

// Takes every nested group out of `elements` and frees them one at a time, each only once its
// own nested groups are taken out too, so no destructor below ever meets a nested group.
void release_nested(std::vector<TextGroupElement>& elements) {
  std::vector<Owned<LTTextGroup>> pending;
  auto take_from = [&pending](std::vector<TextGroupElement>& list) {
    for (TextGroupElement& element : list) {
      Owned<LTTextGroup>* group = group_of(element);
      if (group != nullptr && group->get() != nullptr) pending.push_back(std::move(*group));
    }
  };
  take_from(elements);
  while (!pending.empty()) {
    Owned<LTTextGroup> group = std::move(pending.back());
    pending.pop_back();
    take_from(group->elements);
  }
}

// Fills `into` (holding no elements yet) with a deep copy of `from`'s elements.
void copy_tree(const LTTextGroup& from, LTTextGroup& into) {
  std::vector<std::pair<const LTTextGroup*, LTTextGroup*>> work{{&from, &into}};
  while (!work.empty()) {
    const auto [source, target] = work.back();
    work.pop_back();
    target->elements.reserve(source->elements.size());
    for (const TextGroupElement& element : source->elements) {
      const Owned<LTTextGroup>* group = group_of(element);
      if (group == nullptr || group->get() == nullptr) {
        target->elements.push_back(element);  // a box, or an emptied slot: nothing nested
        continue;
      }
      // A shell with the group's own fields; its elements are filled when it is taken from the
      // work list. The heap object stays put however the list around it grows.
      LTTextGroup shell(std::vector<TextGroupElement>{}, (*group)->vertical);
      shell.component = (*group)->component;
      target->elements.emplace_back(std::in_place_type<Owned<LTTextGroup>>, std::move(shell));
      work.emplace_back(group->get(), std::get<Owned<LTTextGroup>>(target->elements.back()).get());
    }
  }
}

bool same_fields(const LTTextGroup& a, const LTTextGroup& b) {
  return a.component == b.component && a.vertical == b.vertical &&
         a.elements.size() == b.elements.size();
}

}  // namespace

LTTextGroup::LTTextGroup(std::vector<TextGroupElement> elements_, bool vertical_)
    : elements(std::move(elements_)), vertical(vertical_) {
  for (const TextGroupElement& element : elements) component.include(component_of(element));
}

LTTextGroup::LTTextGroup(const LTTextGroup& other)
    : BBoxOps<LTTextGroup>(other), component(other.component), vertical(other.vertical) {
  try {
    copy_tree(other, *this);
  } catch (...) {
    release_nested(elements);  // a half-made copy can be as deep as the original
    throw;
  }
}

LTTextGroup& LTTextGroup::operator=(const LTTextGroup& other) {
  if (this != &other) *this = LTTextGroup(other);
  return *this;
}

LTTextGroup& LTTextGroup::operator=(LTTextGroup&& other) noexcept {
  if (this != &other) {
    LTTextGroup old(std::move(*this));  // the previous tree goes with `old`, without recursion
    component = other.component;
    elements = std::move(other.elements);
    vertical = other.vertical;
  }
  return *this;
}

LTTextGroup::~LTTextGroup() { release_nested(elements); }

bool LTTextGroup::operator==(const LTTextGroup& other) const {
  std::vector<std::pair<const LTTextGroup*, const LTTextGroup*>> work{{this, &other}};
  while (!work.empty()) {
    const auto [a, b] = work.back();
    work.pop_back();
    if (!same_fields(*a, *b)) return false;
    for (std::size_t i = 0; i < a->elements.size(); ++i) {
      const TextGroupElement& x = a->elements[i];
      const TextGroupElement& y = b->elements[i];
      const Owned<LTTextGroup>* gx = group_of(x);
      const Owned<LTTextGroup>* gy = group_of(y);
      if (gx == nullptr || gy == nullptr) {
        if (gx != gy || std::get<TextBoxType>(x) != std::get<TextBoxType>(y)) return false;
        continue;
      }
      if (gx->get() == nullptr || gy->get() == nullptr) {
        if (gx->get() != gy->get()) return false;
        continue;
      }
      work.emplace_back(gx->get(), gy->get());
    }
  }
  return true;
}

}  // namespace veltrin
