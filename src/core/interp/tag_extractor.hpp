// The tag-writing device: writes marked-content tags as XML-like text to an output sink. Only
// the binding layer's tag-extractor class drives it. Output errors are discarded, and every
// operation still completes its change of state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/converter/output_sink.hpp"
#include "core/interp/device.hpp"
#include "core/interp/tag_text.hpp"
#include "core/parser/tokenizer.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

template <OutputSink Sink>
class TagExtractor : public PDFDevice {
 public:
  // `codec` is kept for the caller; the text is always written as UTF-8.
  TagExtractor(Sink outfp, std::string codec)
      : outfp_(std::move(outfp)), codec_(std::move(codec)) {}

  void set_ctm(const Matrix& ctm) { ctm_ = ctm; }

  void begin_tag(const PSLiteral& tag, const PDFStackDict* props) {
    (void)write_text(outfp_, tag_open_text(tag, props));
    stack_.push_back(tag);
  }
  void end_tag() {
    if (stack_.empty()) return;
    const PSLiteral tag = std::move(stack_.back());
    stack_.pop_back();
    (void)write_text(outfp_, tag_close_text(tag));
  }
  // A marked-content point: a lone opening tag; the stack is left as it was.
  void do_tag(const PSLiteral& tag, const PDFStackDict* props) {
    begin_tag(tag, props);
    stack_.pop_back();
  }

  std::uint32_t pageno() const { return pageno_; }
  void increment_pageno() { ++pageno_; }  // wraps after 4294967295
  // The text's UTF-8 bytes, unescaped.
  void write(std::string_view text) { (void)write_text(outfp_, text); }
  void flush() { (void)outfp_.flush(); }

  Sink& outfp() { return outfp_; }
  const Sink& outfp() const { return outfp_; }
  const std::string& codec() const { return codec_; }
  const std::vector<PSLiteral>& stack() const { return stack_; }
  const std::optional<Matrix>& ctm() const { return ctm_; }

 private:
  Sink outfp_;
  std::string codec_;
  std::uint32_t pageno_ = 0;
  std::vector<PSLiteral> stack_;
  std::optional<Matrix> ctm_;
};

}  // namespace veltrin
