// Table geometries for whole documents in tests and benchmarks: every page's own media box as
// its page box, the pages stacked one below the other.
#pragma once

#include <vector>

#include "core/document/catalog.hpp"
#include "core/layout/table/settings.hpp"

namespace veltrin::testing {

// Empty when the media boxes cannot be read.
inline std::vector<table::PageGeometry> media_box_geometries(const PDFDocument& doc) {
  std::vector<table::PageGeometry> out;
  Result<std::vector<Rect>> boxes = doc.page_mediaboxes();
  if (!boxes) return out;
  double doctop = 0;
  for (const Rect& m : *boxes) {
    out.push_back({table::BBox{m.x0, m.y0, m.x1, m.y1}, m, doctop, false});
    doctop += m.height();
  }
  return out;
}

}  // namespace veltrin::testing
