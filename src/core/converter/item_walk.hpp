// Walks over layout trees for the writers. Figures nest as deep as forms do and text groups as
// deep as a page has boxes, so both walks keep their own stack instead of recursing.
#pragma once

#include <span>
#include <variant>
#include <vector>

#include "core/layout/container.hpp"
#include "core/layout/text_types.hpp"

namespace veltrin {

// The items a figure or page holds; nothing for every other kind.
inline std::span<const LTItem> child_items(const LTItem& item) {
  if (const auto* figure = std::get_if<Owned<LTFigure>>(&item)) return (*figure)->container.items;
  if (const auto* page = std::get_if<Owned<LTPage>>(&item)) return (*page)->container.items;
  return {};
}

// Visits `root` and everything below it in document order. `enter(item)` deals with the item
// itself and returns whether to go into it: only a figure or a page has anything to go into.
// `leave(item)` follows the last child of every item that was gone into, even when it has none.
template <typename Enter, typename Leave>
void walk_items(const LTItem& root, Enter&& enter, Leave&& leave) {
  struct Frame {
    const LTItem* owner;
    const LTItem* next;
    const LTItem* end;
  };
  std::vector<Frame> stack;
  const auto visit = [&](const LTItem& item) {
    if (!enter(item)) return;
    const std::span<const LTItem> children = child_items(item);
    stack.push_back(Frame{&item, children.data(), children.data() + children.size()});
  };
  visit(root);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.end) {
      const LTItem& owner = *top.owner;
      stack.pop_back();
      leave(owner);
      continue;
    }
    const LTItem& child = *top.next++;
    visit(child);  // may grow the stack: `top` is not used after this
  }
}

// Visits a group tree depth first in element order: `enter(group)` before a group's elements,
// `box(text_box)` for each text box, `leave(group)` after its last element.
template <typename Enter, typename Box, typename Leave>
void walk_group(const LTTextGroup& root, Enter&& enter, Box&& box, Leave&& leave) {
  struct Frame {
    const LTTextGroup* group;
    std::size_t next;
  };
  std::vector<Frame> stack;
  enter(root);
  stack.push_back(Frame{&root, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.group->elements.size()) {
      const LTTextGroup& group = *top.group;
      stack.pop_back();
      leave(group);
      continue;
    }
    const TextGroupElement& element = top.group->elements[top.next++];
    if (const auto* text_box = std::get_if<TextBoxType>(&element)) {
      box(*text_box);
      continue;
    }
    const Owned<LTTextGroup>& nested = std::get<Owned<LTTextGroup>>(element);
    if (nested.get() == nullptr) continue;  // a slot emptied by moving the group out
    enter(*nested);
    stack.push_back(Frame{nested.get(), 0});  // `top` is not used after this
  }
}

}  // namespace veltrin
