// Builders and readers for tests of text groups: text boxes from rectangles, and a text form of
// a group tree that shows every box and group coordinate bit for bit.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/layout/analysis/group_order.hpp"
#include "core/layout/params.hpp"
#include "core/layout/types.hpp"

namespace veltrin::testing {

// A text box with the given box and index, holding one line per rectangle (in that order).
inline TextBoxType make_box(const Rect& box, std::int32_t index = -1, bool vertical = false,
                            std::initializer_list<Rect> lines = {}) {
  auto fill = [&](auto text_box, auto line_proto) {
    for (const Rect& r : lines) {
      auto line = line_proto;
      line.component = LTComponent::from_rect(r);
      text_box.lines.push_back(line);
    }
    text_box.component = LTComponent::from_rect(box);
    text_box.index = index;
    return TextBoxType(text_box);
  };
  return vertical ? fill(LTTextBoxVertical{}, LTTextLineVertical(0.1))
                  : fill(LTTextBoxHorizontal{}, LTTextLineHorizontal(0.1));
}

inline TextGroupElement box_element(const TextBoxType& box) {
  return TextGroupElement(std::in_place_type<TextBoxType>, box);
}

inline TextGroupElement group_element(LTTextGroup group) {
  return TextGroupElement(std::in_place_type<Owned<LTTextGroup>>, std::move(group));
}

inline std::string bits(double v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
  return buf;
}

inline std::string bits(const LTComponent& c) {
  return bits(c.x0) + "," + bits(c.y0) + "," + bits(c.x1) + "," + bits(c.y1);
}

// "G<h|v>{box}[children]" for a group, "B<index><h|v>{box}(line tops)" for a text box.
inline std::string describe_group(const LTTextGroup& group) {
  std::string out = std::string("G") + (group.vertical ? "v" : "h") + "{" +
                    bits(group.component) + "}[";
  for (const TextGroupElement& element : group.elements) {
    if (const auto* box = std::get_if<TextBoxType>(&element)) {
      out += "B" + std::to_string(box->box_index()) + (box->is_vertical() ? "v" : "h") + "{" +
             bits(box->component()) + "}(";
      std::visit(
          [&](const auto& b) {
            for (const auto& line : b.lines) out += bits(line.component.y1) + " ";
          },
          *box);
      out += ")";
    } else {
      out += describe_group(*std::get<Owned<LTTextGroup>>(element));
    }
    out += ";";
  }
  return out + "]";
}

// The tree by box indices: "(0 1)" for a group, "v(0 1)" for a vertical one.
inline std::string outline_group(const LTTextGroup& group) {
  std::string out = group.vertical ? "v(" : "(";
  for (std::size_t i = 0; i < group.elements.size(); ++i) {
    if (i != 0) out += " ";
    const TextGroupElement& element = group.elements[i];
    if (const auto* box = std::get_if<TextBoxType>(&element)) {
      out += std::to_string(box->box_index());
    } else {
      out += outline_group(*std::get<Owned<LTTextGroup>>(element));
    }
  }
  return out + ")";
}

// Orders and numbers the groups as the page analysis does: each in turn, one counter.
inline void order_and_number(std::vector<LTTextGroup>& groups, const LAParams& params) {
  IndexAssigner counter;
  for (LTTextGroup& group : groups) {
    group.analyze(params);
    counter.run(group);
  }
}

}  // namespace veltrin::testing
