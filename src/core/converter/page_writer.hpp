// What the page writers (text, XML, HTML, hOCR) hold alike: the sink they own, the creator's
// encoding name, page counter and layout parameters, and writes whose errors are dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/converter/output_sink.hpp"
#include "core/layout/params.hpp"

namespace veltrin {

template <OutputSink Sink>
class PageWriter {
 public:
  // Pushes buffered output on; an output error is dropped.
  void flush() { (void)outfp_.flush(); }

  Sink& outfp() { return outfp_; }
  // The encoding the creator named; the output is UTF-8 whatever it is.
  const std::string& codec() const { return codec_; }
  std::int32_t pageno() const { return pageno_; }
  // Kept for the creator; no writer uses them.
  const std::optional<LAParams>& laparams() const { return laparams_; }

 protected:
  PageWriter(Sink outfp, std::string codec, std::int32_t pageno,
             std::optional<LAParams> laparams)
      : outfp_(std::move(outfp)),
        codec_(std::move(codec)),
        pageno_(pageno),
        laparams_(std::move(laparams)) {}

  // One write of the bytes; an output error is dropped and writing goes on.
  void put(std::string_view bytes) { (void)veltrin::write_text(outfp_, bytes); }

  Sink outfp_;
  std::string codec_;
  std::int32_t pageno_;
  std::optional<LAParams> laparams_;
};

}  // namespace veltrin
