// The edge probe: which painted paths count as ruling lines.
#include <gtest/gtest.h>

#include <vector>

#include "core/layout/table/edge_probe.hpp"

namespace veltrin {
namespace {

using S = PathSegment;

// has_edges turns true once a painted path holds a line or curve segment, even one not preceded by
// a move; moves and closes alone never count.
TEST(EdgeProbe, LineAndCurveSegmentsCount) {
  struct Case {
    const char* what;
    std::vector<PathSegment> path;
    bool has_edges;
  };
  const std::vector<Case> cases = {
      {"nothing painted", {}, false},
      {"moves and closes only", {S::move_to(0, 0), S::close_path(), S::move_to(5, 5)}, false},
      {"one line", {S::move_to(0, 0), S::line_to(1, 0)}, true},
      {"one curve", {S::move_to(0, 0), S::curve_to(1, 1, 2, 2, 3, 3)}, true},
      {"a line that a path does not begin with", {S::line_to(1, 0)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PDFEdgeProbe probe;
    EXPECT_FALSE(probe.has_edges());
    // An empty path is not painted at all, so that case only checks the fresh probe.
    if (!c.path.empty()) probe.paint_path(PDFGraphicState(), false, true, false, c.path);
    EXPECT_EQ(probe.has_edges(), c.has_edges);
  }
}

TEST(EdgeProbe, OnceFoundEdgesStay) {
  PDFEdgeProbe probe;
  probe.paint_path(PDFGraphicState(), true, false, false,
                   std::vector{S::move_to(0, 0), S::line_to(1, 0)});
  // A later path with only a move leaves in place the flag set by the earlier line.
  probe.paint_path(PDFGraphicState(), true, false, false, std::vector{S::move_to(0, 0)});
  EXPECT_TRUE(probe.has_edges());
}

}  // namespace
}  // namespace veltrin
