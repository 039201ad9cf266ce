// A page recorded by the layout device in a test: a page arena, a device over it and the page
// begun, plus compact text forms of arena records that tables of cases can spell out.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/converter/page_devices.hpp"
#include "core/layout/arena.hpp"
#include "core/utils/numfmt.hpp"

namespace veltrin::testing {

inline const Rect kLetter{0.0, 0.0, 612.0, 792.0};

// The device starts its page at construction with the given matrix.
template <typename Device>
struct RecordedPage {
  explicit RecordedPage(const Matrix& ctm = Matrix{}, std::optional<LAParams> laparams = {},
                        std::int32_t pageno = 1)
      : arena(std::make_unique<PageArena>()), device(laparams, pageno, *arena) {
    device.begin_page(0, kLetter, ctm);
    device.set_ctm(ctm);
  }

  std::unique_ptr<PageArena> arena;
  Device device;
};

inline std::string point_text(const Point& p) {
  return "(" + format_float_display(p.x) + "," + format_float_display(p.y) + ")";
}

// "line (x,y)-(x,y)", "rect x0,y0,x1,y1" (as stored, unsorted), "curve (x,y) (x,y)...", or the
// kind of any other record.
inline std::string describe_record(const ArenaItem& item) {
  if (const auto* line = std::get_if<ArenaLine>(&item)) {
    return "line " + point_text(line->p0) + "-" + point_text(line->p1);
  }
  if (const auto* rect = std::get_if<ArenaRect>(&item)) {
    return "rect " + format_float_display(rect->bbox.x0) + "," +
           format_float_display(rect->bbox.y0) + "," + format_float_display(rect->bbox.x1) +
           "," + format_float_display(rect->bbox.y1);
  }
  if (const auto* curve = std::get_if<ArenaCurve>(&item)) {
    std::string out = "curve";
    for (const Point& p : curve->pts) out += " " + point_text(p);
    return out;
  }
  if (std::holds_alternative<ArenaChar>(item)) return "char";
  if (std::holds_alternative<ArenaImage>(item)) return "image";
  return "figure";
}

inline std::vector<std::string> describe_records(const BumpList<ArenaItem>& items) {
  std::vector<std::string> out;
  for (const ArenaItem& item : items) out.push_back(describe_record(item));
  return out;
}

}  // namespace veltrin::testing
