// Layout parameters: which boxes_flow values the constructor takes, the exact refusal text, and
// that every other field is stored as given.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "analysis_support.hpp"
#include "core/layout/params.hpp"
#include "core/utils/numfmt.hpp"

namespace veltrin {
namespace {

using testing::Inf;
using testing::NaN;

TEST(LAParamsTest, BoxesFlowAcceptedOnlyWithinMinusOneToOne) {
  struct Case {
    std::optional<double> boxes_flow;
    bool accepted;
  };
  // Accepted cases run from -1 to +1 with both ends included, plus absence and both zeros. Values
  // just past either end, the next double above 1.0, NaN of either sign and both infinities must
  // be refused.
  const Case cases[] = {
      {std::nullopt, true},   {0.0, true},   {-0.0, true},        {0.5, true},
      {1.0, true},            {-1.0, true},  {1.0000001, false},  {-1.0000001, false},
      {std::nextafter(1.0, 2.0), false},     {2.0, false},        {NaN, false},
      {-NaN, false},          {Inf, false},  {-Inf, false},
  };
  // Every case passes the same other arguments, so only boxes_flow can decide acceptance.
  for (const Case& c : cases) {
    const std::string label =
        c.boxes_flow ? format_float_debug(*c.boxes_flow) : std::string("absent");
    const auto params = LAParams::create(0.5, 2.0, 0.5, 0.1, c.boxes_flow, false, false);
    // ASSERT returns from the test on the first mismatch, so the branches below only run when
    // acceptance matched.
    ASSERT_EQ(params.has_value(), c.accepted) << label;
    if (params) {
      // An accepted value must be kept as given, with absence staying absent rather than becoming
      // a number.
      EXPECT_EQ(params->boxes_flow.has_value(), c.boxes_flow.has_value()) << label;
      if (c.boxes_flow) {
        EXPECT_EQ(*params->boxes_flow, *c.boxes_flow) << label;
      }
    } else {
      // Every refusal, whichever side or kind of value caused it, must carry exactly this text.
      EXPECT_EQ(params.error().message(),
                "boxes_flow should be None, or a number between -1 and +1")
          << label;
    }
  }
}

TEST(LAParamsTest, OtherFieldsAreStoredUnchecked) {
  // Negative and NaN margins are the caller's business; only boxes_flow is tested.
  const auto params = LAParams::create(-1.5, NaN, -0.25, Inf, 0.25, true, true);
  ASSERT_TRUE(params.has_value());
  EXPECT_EQ(params->line_overlap, -1.5);
  EXPECT_TRUE(std::isnan(params->char_margin));
  EXPECT_EQ(params->line_margin, -0.25);
  EXPECT_EQ(params->word_margin, Inf);
  EXPECT_EQ(params->boxes_flow, std::optional<double>(0.25));
  EXPECT_TRUE(params->detect_vertical);
  EXPECT_TRUE(params->all_texts);

  // A second call with false flags and no boxes_flow checks that these are stored too, not only
  // the true and present case.
  const auto plain = LAParams::create(0.5, 2.0, 0.5, 0.1, std::nullopt, false, false);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->line_overlap, 0.5);
  EXPECT_EQ(plain->char_margin, 2.0);
  EXPECT_EQ(plain->line_margin, 0.5);
  EXPECT_EQ(plain->word_margin, 0.1);
  EXPECT_FALSE(plain->boxes_flow.has_value());
  EXPECT_FALSE(plain->detect_vertical);
  EXPECT_FALSE(plain->all_texts);
}

}  // namespace
}  // namespace veltrin
