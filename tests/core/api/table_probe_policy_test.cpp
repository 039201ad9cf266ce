// The probe policy: which pages without ruling lines are skipped before table extraction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api/table_probe_policy.hpp"

namespace veltrin::table {
namespace {

// Only the exact lowercase "text" counts, in either direction. Upper case or a trailing space does
// not match, and "lines_strict" is not the text strategy.
TEST(TableProbePolicy, TextStrategyIsNamedExactly) {
  struct Case {
    std::string vertical, horizontal;
    bool text;
  };
  const std::vector<Case> cases = {
      {"lines", "lines", false}, {"text", "lines", true},  {"lines", "text", true},
      {"text", "text", true},    {"Text", "lines", false}, {"text ", "lines_strict", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertical + "/" + c.horizontal);
    TableSettings s;
    s.vertical_strategy = c.vertical;
    s.horizontal_strategy = c.horizontal;
    EXPECT_EQ(uses_text_strategy(s), c.text);
  }
}

TEST(TableProbePolicy, SkipCells) {
  enum class Kind { Lines, VerticalText, HorizontalText, ExplicitVertical, ExplicitHorizontal };
  // Each Kind changes at most one field of default settings, so each case differs from plain line
  // strategies in one respect only.
  auto settings = [](Kind kind) {
    TableSettings s;
    if (kind == Kind::VerticalText) s.vertical_strategy = "text";
    if (kind == Kind::HorizontalText) s.horizontal_strategy = "text";
    if (kind == Kind::ExplicitVertical) s.explicit_vertical_lines = {ExplicitCoord{10}};
    if (kind == Kind::ExplicitHorizontal) s.explicit_horizontal_lines = {ExplicitCoord{10}};
    return s;
  };
  using P = TableProbePolicy;
  struct Case {
    P policy;
    Kind kind;
    bool has_edges;
    bool skip;
  };
  // The policy, the strategy kind and the page's edge flag together decide the skip. The groups
  // below cover edges present, Auto without edges, Always without edges, and Never.
  const std::vector<Case> cases = {
      // A page with edges is always processed.
      {P::Auto, Kind::Lines, true, false},
      {P::Always, Kind::Lines, true, false},
      {P::Never, Kind::Lines, true, false},
      {P::Always, Kind::VerticalText, true, false},
      // Without edges: Auto skips unless something finds tables without drawn lines.
      {P::Auto, Kind::Lines, false, true},
      {P::Auto, Kind::VerticalText, false, false},
      {P::Auto, Kind::HorizontalText, false, false},
      {P::Auto, Kind::ExplicitVertical, false, false},
      {P::Auto, Kind::ExplicitHorizontal, false, false},
      // Always skips every page without edges.
      {P::Always, Kind::Lines, false, true},
      {P::Always, Kind::VerticalText, false, true},
      {P::Always, Kind::HorizontalText, false, true},
      {P::Always, Kind::ExplicitVertical, false, true},
      {P::Always, Kind::ExplicitHorizontal, false, true},
      // Never skips nothing.
      {P::Never, Kind::Lines, false, false},
      {P::Never, Kind::VerticalText, false, false},
      {P::Never, Kind::ExplicitVertical, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "policy " << static_cast<int>(c.policy) << ", kind "
                                      << static_cast<int>(c.kind) << ", edges " << c.has_edges);
    TableSettings s = settings(c.kind);
    // The policy is set on the settings too, so the argument and the field agree in every case.
    s.probe_policy = c.policy;
    EXPECT_EQ(should_skip_tables(c.policy, s, c.has_edges), c.skip);
  }
}

}  // namespace
}  // namespace veltrin::table
