// The item of a container, and the containers: the page, and figures (form objects placed on
// the page). A page owns its whole tree; copying a page or an item copies every nested item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/layout/component.hpp"
#include "core/layout/items.hpp"
#include "core/layout/text_types.hpp"
#include "core/utils/geometry.hpp"
#include "core/utils/owned.hpp"

namespace veltrin {

struct LAParams;
struct LTFigure;
struct LTPage;

// One item of a container; the alternatives stand in this order.
struct LTItem : std::variant<LTChar, LTAnno, LTCurve, LTLine, LTRect, LTImage, TextLineType,
                             TextBoxType, Owned<LTFigure>, Owned<LTPage>> {
  using variant::variant;
  bool operator==(const LTItem&) const = default;
};

// What pages and figures have in common. Adding items never changes the box.
struct LTLayoutContainer : BBoxOps<LTLayoutContainer> {
  LTComponent component;
  std::vector<LTItem> items;
  // Absent until hierarchical grouping has run.
  std::optional<std::vector<LTTextGroup>> groups;

  explicit LTLayoutContainer(const Rect& bbox) : component(LTComponent::from_rect(bbox)) {}
  void add(LTItem item) { items.push_back(std::move(item)); }
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
  // Groups the characters lying directly in this container into lines and boxes and rewrites
  // the items: text boxes in reading order, then every other item in its order, then the empty
  // lines. Figures are not entered. A container without characters is left as it is. With
  // boxes_flow the hierarchy of groups goes to `groups`, holding copies of the boxes; a caller
  // that has no use for it passes keep_groups false, and no group is made.
  void analyze(const LAParams& laparams, bool keep_groups = true);
  bool operator==(const LTLayoutContainer&) const = default;
};

// A form's rectangle in its own space: origin, width and height (not a corner pair).
struct FormRect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
  bool operator==(const FormRect&) const = default;
};

struct LTFigure : BBoxOps<LTFigure> {
  LTLayoutContainer container;
  std::string name;
  Matrix matrix;

  // The box is the axis-aligned box around the rectangle mapped by the matrix.
  LTFigure(std::string_view name, const FormRect& rect, const Matrix& matrix);
  void add(LTItem item) { container.add(std::move(item)); }
  auto begin() const { return container.begin(); }
  auto end() const { return container.end(); }
  bool operator==(const LTFigure&) const = default;
};

struct LTPage : BBoxOps<LTPage> {
  LTLayoutContainer container;
  std::int32_t pageid = 0;
  double rotate = 0.0;

  // The box is kept exactly as given.
  LTPage(std::int32_t pageid, const Rect& bbox, double rotate)
      : container(bbox), pageid(pageid), rotate(rotate) {}
  void add(LTItem item) { container.add(std::move(item)); }
  auto begin() const { return container.begin(); }
  auto end() const { return container.end(); }
  const std::optional<std::vector<LTTextGroup>>& groups() const { return container.groups; }
  bool operator==(const LTPage&) const = default;
};

inline const LTComponent& component_of(const LTFigure& figure) {
  return figure.container.component;
}
inline const LTComponent& component_of(const LTPage& page) { return page.container.component; }

// The box of a figure placed with `matrix`. Each corner is mapped as fma(a, x, c*y) + e and
// fma(b, x, d*y) + f: the rounding is part of the result, as later ordering compares boxes bit
// for bit.
LTComponent figure_box(const FormRect& rect, const Matrix& matrix);

}  // namespace veltrin
