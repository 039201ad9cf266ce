#include "core/layout/analysis/group_order.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

#include "core/layout/params.hpp"

namespace veltrin {
namespace {

// Calls visit(box) for every text box of the tree, depth first in child order, with an explicit
// stack of (group, next child).
template <typename Group, typename Visit>
void for_each_box(Group& root, Visit&& visit) {
  std::vector<std::pair<Group*, std::size_t>> path{{&root, 0}};
  while (!path.empty()) {
    auto& [group, next] = path.back();
    if (next == group->elements.size()) {
      path.pop_back();
      continue;
    }
    auto& element = group->elements[next++];
    if (auto* box = std::get_if<TextBoxType>(&element)) {
      visit(*box);
    } else if (auto* nested = std::get<Owned<LTTextGroup>>(element).get()) {
      path.emplace_back(nested, 0);  // invalidates `group` and `next`; neither is used again
    }
  }
}

// Stable ascending order by key. A NaN key is neither less nor greater than any key: children
// with one keep their places, and the others are ordered among the remaining places.
void order_children(std::vector<TextGroupElement>& children, bool vertical, double bf) {
  if (children.size() < 2) return;
  auto key = [&](const TextGroupElement& child) {
    return vertical ? tbrl_key(component_of(child), bf) : lrtb_key(component_of(child), bf);
  };
  if (children.size() == 2) {  // what grouping makes: one comparison, one exchange at most
    if (key(children[1]) < key(children[0])) std::swap(children[0], children[1]);
    return;
  }
  std::vector<std::pair<double, std::size_t>> keyed;  // (key, position) of the non-NaN children
  for (std::size_t i = 0; i < children.size(); ++i) {
    const double k = key(children[i]);
    if (!std::isnan(k)) keyed.emplace_back(k, i);
  }
  std::vector<std::size_t> slots;
  slots.reserve(keyed.size());
  for (const auto& entry : keyed) slots.push_back(entry.second);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TextGroupElement> moved;
  moved.reserve(keyed.size());
  for (const auto& entry : keyed) moved.push_back(std::move(children[entry.second]));
  for (std::size_t i = 0; i < slots.size(); ++i) children[slots[i]] = std::move(moved[i]);
}

}  // namespace

double lrtb_key(const LTComponent& box, double boxes_flow) {
  const double t = (box.y0 + box.y1) * (1.0 + boxes_flow);
  return std::fma(1.0 - boxes_flow, box.x0, -t);
}

double tbrl_key(const LTComponent& box, double boxes_flow) {
  const double t = box.y1 * (1.0 - boxes_flow);
  return std::fma(-(1.0 + boxes_flow), box.x0 + box.x1, -t);
}

void order_forest(GroupForest& forest, std::span<const LTComponent> boxes, double boxes_flow) {
  auto component = [&](std::uint32_t element) -> const LTComponent& {
    return forest.is_group(element) ? forest.group(element).component : boxes[element];
  };
  for (GroupNode& node : forest.groups) {
    if (node.count < 2) continue;
    // Grouping makes groups of two: one comparison, one exchange at most.
    auto key = [&](std::uint32_t child) {
      return node.vertical ? tbrl_key(component(child), boxes_flow)
                           : lrtb_key(component(child), boxes_flow);
    };
    if (key(node.children[1]) < key(node.children[0])) {
      std::swap(node.children[0], node.children[1]);
    }
  }
}

void IndexAssigner::run(LTTextGroup& group) {
  for_each_box(group, [this](TextBoxType& box) { box.set_box_index(index++); });
}

void LTTextGroup::analyze(const LAParams& laparams) {
  const double bf = laparams.boxes_flow.value_or(0.5);
  // Children's boxes do not change here, so each group can be ordered before or after its
  // children; the heap objects of nested groups stay put while their owners are reordered.
  std::vector<LTTextGroup*> work{this};
  while (!work.empty()) {
    LTTextGroup* group = work.back();
    work.pop_back();
    for (TextGroupElement& element : group->elements) {
      if (auto* box = std::get_if<TextBoxType>(&element)) {
        box->analyze();
      } else if (LTTextGroup* nested = std::get<Owned<LTTextGroup>>(element).get()) {
        work.push_back(nested);
      }
    }
    order_children(group->elements, group->vertical, bf);
  }
}

std::vector<TextBoxType> LTTextGroup::collect_textboxes() const {
  std::vector<TextBoxType> out;
  for_each_box(*this, [&out](const TextBoxType& box) { out.push_back(box); });
  return out;
}

std::vector<TextBoxType> LTTextGroup::take_textboxes() {
  std::vector<TextBoxType> out;
  for_each_box(*this, [&out](TextBoxType& box) { out.push_back(std::move(box)); });
  return out;
}

}  // namespace veltrin
