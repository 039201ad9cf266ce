#include "core/converter/page_devices.hpp"

#include "core/utils/fatal.hpp"

namespace veltrin {

const LTPage& PDFPageAggregator::get_result() const {
  if (!result_) fatal_error("No result available");
  return *result_;
}

LTPage PDFPageAggregator::take_result() {
  if (!result_) fatal_error("No result available");
  LTPage page = std::move(*result_);
  result_.reset();
  return page;
}

}  // namespace veltrin
