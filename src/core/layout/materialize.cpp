/*
 * Turns a page's arena records into owned layout items. materialize_item dispatches on the
 * record's alternative. Figures recurse into their children, and ArenaPage::materialize does the
 * same for the page's top-level records. Strings are resolved through the arena and copied into
 * std::string, while colours, points, paths and dash arrays are copied element by element. The
 * resulting tree therefore no longer refers to the arena, and items keep the order of their
 * records.
 */
#include "core/layout/materialize.hpp"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace veltrin {
namespace {

// Copies the arena's view into a string the item owns.
std::string resolved(const ArenaLookup& arena, StrKey key) {
  return std::string(arena.resolve(key));
}

// An absent key stays absent without any arena lookup.
std::optional<std::string> resolved(const ArenaLookup& arena, std::optional<StrKey> key) {
  if (!key) return std::nullopt;
  return resolved(arena, *key);
}

// Always present, even when the colour has no components.
std::optional<ColorComponents> color_copy(const ArenaLookup& arena, ColorId id) {
  // A colour with no components becomes an engaged but empty ColorComponents, not nullopt.
  const std::span<const double> components = arena.color(id);
  return ColorComponents(components.begin(), components.end());
}

std::vector<Point> points_copy(const BumpList<Point>& points) {
  return {points.begin(), points.end()};
}

// Copies segment by segment: each segment's operator letter and a copy of its points.
std::optional<OriginalPath> path_copy(const std::optional<BumpList<ArenaPathSegment>>& path) {
  if (!path) return std::nullopt;
  OriginalPath out;
  out.reserve(path->size());
  for (const ArenaPathSegment& segment : *path) {
    out.push_back({segment.op, points_copy(segment.points)});
  }
  return out;
}

std::optional<DashingStyle> dashing_copy(const std::optional<ArenaDashing>& dashing) {
  if (!dashing) return std::nullopt;
  // The dash array is copied into an owned vector; the phase is taken as it is.
  return DashingStyle{{dashing->dash_array.begin(), dashing->dash_array.end()}, dashing->phase};
}

// Lines, rectangles and curves: the plain constructor when the record has neither an original
// path nor a dash pattern, the dashing one otherwise; then the marked content.
template <typename Item, typename... Geometry>
Item path_item(const ArenaPathCommon& r, const ArenaLookup& arena, Geometry... geometry) {
  // Both colours are copied before the choice below, because each branch moves them into the
  // constructor it calls.
  auto stroking = color_copy(arena, r.stroking_color);
  auto non_stroking = color_copy(arena, r.non_stroking_color);
  // The plain constructor is used only when both extras are absent. A record with a dash pattern
  // but no original path goes to new_with_dashing with original_path passed as nullopt.
  Item item = (!r.original_path && !r.dashing_style)
                  ? Item(r.linewidth, std::move(geometry)..., r.stroke, r.fill, r.evenodd,
                         std::move(stroking), std::move(non_stroking))
                  : Item::new_with_dashing(r.linewidth, std::move(geometry)..., r.stroke, r.fill,
                                           r.evenodd, std::move(stroking), std::move(non_stroking),
                                           path_copy(r.original_path),
                                           dashing_copy(r.dashing_style));
  // Set after construction because neither constructor takes marked content. An absent tag stays
  // absent.
  item.set_marked_content(r.mcid, resolved(arena, r.tag));
  return item;
}

LTItem materialize_image(const ArenaImage& r, const ArenaLookup& arena) {
  std::vector<std::string> colorspace;
  colorspace.reserve(r.colorspace.size());
  // Colour space names are resolved in their record order.
  for (StrKey key : r.colorspace) colorspace.push_back(resolved(arena, key));
  return LTImage(arena.resolve(r.name), r.bbox, r.srcsize, r.imagemask, r.bits,
                 std::move(colorspace));
}

// Items that stick out of the form's rectangle stay in the figure; its box does not change.
// Nesting follows the records, whose depth the interpreter's form-depth bound limits.
LTItem materialize_figure(const ArenaFigure& r, const ArenaLookup& arena) {
  // The figure's box comes from its rectangle and matrix in the LTFigure constructor, before any
  // child is added.
  LTFigure figure(arena.resolve(r.name), r.bbox, r.matrix);
  figure.container.items.reserve(r.items.size());
  for (const ArenaItem& child : r.items) figure.add(materialize_item(child, arena));
  // Wrapped in Owned to match the Owned<LTFigure> alternative of LTItem.
  return Owned<LTFigure>(std::move(figure));
}

}  // namespace

LTChar materialize_char(const ArenaChar& r, const ArenaLookup& arena) {
  // The colour space names are not parameters of with_colors_matrix, so they are set just below.
  LTChar ch = LTChar::with_colors_matrix(
      r.bbox, arena.resolve(r.text), arena.resolve(r.fontname), r.size, r.upright, r.adv,
      r.matrix, r.mcid, resolved(arena, r.tag), color_copy(arena, r.ncolor),
      color_copy(arena, r.scolor));
  ch.set_ncs(resolved(arena, r.ncs_name));
  ch.set_scs(resolved(arena, r.scs_name));
  return ch;
}

LTItem materialize_item(const ArenaItem& record, const ArenaLookup& arena) {
  // The alternative is chosen at compile time; the final branch hands the record to
  // materialize_figure.
  return std::visit(
      [&](const auto& r) -> LTItem {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, ArenaChar>) {
          // in_place_type names the LTChar alternative explicitly.
          return LTItem(std::in_place_type<LTChar>, materialize_char(r, arena));
        } else if constexpr (std::is_same_v<R, ArenaLine>) {
          return path_item<LTLine>(r, arena, r.p0, r.p1);
        } else if constexpr (std::is_same_v<R, ArenaRect>) {
          return path_item<LTRect>(r, arena, r.bbox);
        } else if constexpr (std::is_same_v<R, ArenaCurve>) {
          return path_item<LTCurve>(r, arena, points_copy(r.pts));
        } else if constexpr (std::is_same_v<R, ArenaImage>) {
          return materialize_image(r, arena);
        } else {
          return materialize_figure(r, arena);
        }
      },
      record);
}

LTPage ArenaPage::materialize(const ArenaLookup& arena) const {
  // The page box is kept as given; the items follow the record order.
  LTPage page(pageid, bbox, rotate);
  page.container.items.reserve(items.size());
  for (const ArenaItem& record : items) page.add(materialize_item(record, arena));
  return page;
}

}  // namespace veltrin
