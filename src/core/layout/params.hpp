// Layout parameters: the tolerances that decide how characters become lines, lines become boxes
// and boxes become groups. A plain value, shared read-only by every worker.
#pragma once

#include <expected>
#include <optional>
#include <string_view>

namespace veltrin {

// The one refusal of the parameters' constructor. Not a PdfError: it is the caller's argument
// that is wrong, not a document.
class LAParamsError {
 public:
  static constexpr std::string_view kBoxesFlowMessage =
      "boxes_flow should be None, or a number between -1 and +1";

  std::string_view message() const { return kBoxesFlowMessage; }
  bool operator==(const LAParamsError&) const = default;
};

struct LAParams {
  double line_overlap;
  double char_margin;
  double line_margin;
  double word_margin;
  // Absent: boxes are not grouped and keep a fixed order. Present: hierarchical grouping, the
  // value weighting horizontal against vertical position.
  std::optional<double> boxes_flow;
  bool detect_vertical;
  // Carried for callers; no step of the analysis reads it.
  bool all_texts;

  // Only a boxes_flow outside -1 ... +1 (NaN included) is refused; margins are taken as given,
  // negative or NaN ones too. There are no defaults here: callers supply their own.
  static std::expected<LAParams, LAParamsError> create(double line_overlap, double char_margin,
                                                       double line_margin, double word_margin,
                                                       std::optional<double> boxes_flow,
                                                       bool detect_vertical, bool all_texts);

  bool operator==(const LAParams&) const = default;

 private:
  LAParams() = default;
};

}  // namespace veltrin
