// The edge probe: a device that only notices whether a page paints any ruling line, so that
// table extraction can skip pages without one.
#pragma once

#include <span>

#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "core/interp/device.hpp"

namespace veltrin {

class PDFEdgeProbe : public PDFDevice {
 public:
  // A painted path with a line or curve segment counts, stroked or filled; moves and closes
  // alone do not. Text, images and clipping never reach here.
  void paint_path(const PDFGraphicState& /*graphicstate*/, bool /*stroke*/, bool /*fill*/,
                  bool /*evenodd*/, std::span<const PathSegment> path) {
    if (has_edges_) return;
    for (const PathSegment& segment : path) {
      const PathSegment::Kind kind = segment.kind();
      if (kind == PathSegment::Kind::LineTo || kind == PathSegment::Kind::CurveTo) {
        has_edges_ = true;
        return;
      }
    }
  }

  bool has_edges() const { return has_edges_; }

 private:
  bool has_edges_ = false;
};

static_assert(PDFDeviceType<PDFEdgeProbe>);

// Whether the page, forms included, paints a line or a curve: one interpreter run with the
// probe, fonts cached as `caching` says.
bool page_has_edges(const PDFPage& page, const PDFDocument::Ptr& doc, bool caching);

}  // namespace veltrin
