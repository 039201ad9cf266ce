#include "core/layout/params.hpp"

#include <cmath>

namespace veltrin {

std::expected<LAParams, LAParamsError> LAParams::create(double line_overlap, double char_margin,
                                                        double line_margin, double word_margin,
                                                        std::optional<double> boxes_flow,
                                                        bool detect_vertical, bool all_texts) {
  // Written as "not within" so that NaN, for which every comparison is false, is refused.
  if (boxes_flow && !(std::fabs(*boxes_flow) <= 1.0)) return std::unexpected(LAParamsError{});
  LAParams params;
  params.line_overlap = line_overlap;
  params.char_margin = char_margin;
  params.line_margin = line_margin;
  params.word_margin = word_margin;
  params.boxes_flow = boxes_flow;
  params.detect_vertical = detect_vertical;
  params.all_texts = all_texts;
  return params;
}

}  // namespace veltrin
