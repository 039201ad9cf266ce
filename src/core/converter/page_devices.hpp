// The two recording devices of the extraction pipeline. Both write a page into the worker's
// page arena through a PDFLayoutAnalyzer; the aggregator then makes an analysed LTPage of it,
// the table collector hands the arena page itself to table extraction.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <span>
#include <string_view>
#include <vector>

#include "core/converter/layout_analyzer.hpp"
#include "core/converter/path_ops.hpp"
#include "core/converter/render_text.hpp"
#include "core/interp/device.hpp"

namespace veltrin {

// What both devices do alike: every drawing operation goes to the analyzer.
class RecordingDevice : public PDFDevice {
 public:
  void set_ctm(const Matrix& ctm) { analyzer.set_ctm(ctm); }
  void begin_page(std::uint32_t /*pageid*/, const Rect& mediabox, const Matrix& ctm) {
    analyzer.begin_page(mediabox, ctm);
  }
  void begin_figure(std::string_view name, const Rect& bbox, const Matrix& matrix) {
    analyzer.begin_figure(name, bbox, matrix);
  }
  void end_figure(std::string_view /*name*/) { analyzer.end_figure(); }
  void paint_path(const PDFGraphicState& graphicstate, bool stroke, bool fill, bool evenodd,
                  std::span<const PathSegment> path) {
    path_segments_to_path_ops_into(path, ops_);
    analyzer.paint_path(graphicstate, stroke, fill, evenodd, ops_);
  }
  void render_image(std::string_view name, const PDFStream& stream) {
    analyzer.render_image(name, stream);
  }
  // The colour-space argument is not needed: the names come from the graphics state.
  void render_string(PDFTextState& textstate, std::span<const PDFTextSeqItem> seq,
                     const PDFColorSpace& /*ncs*/, const PDFGraphicState& graphicstate) {
    render_text_sequence(analyzer, textstate, seq, graphicstate);
  }

  PDFLayoutAnalyzer analyzer;

 protected:
  RecordingDevice(std::optional<LAParams> laparams, std::int32_t pageno, PageArena& arena,
                  SharedImageWriter image_writer = {})
      : analyzer(std::move(laparams), pageno, arena, std::move(image_writer)) {}

 private:
  std::vector<PathOp> ops_;
};

// The device of text and layout-page extraction.
class PDFPageAggregator : public RecordingDevice {
 public:
  // `pageno` becomes the id of the page; the arena is used exclusively by this device.
  PDFPageAggregator(std::optional<LAParams> laparams, std::int32_t pageno, PageArena& arena)
      : RecordingDevice(std::move(laparams), pageno, arena) {}
  // The same, exporting every image it records through the shared writer.
  PDFPageAggregator(std::optional<LAParams> laparams, std::int32_t pageno,
                    SharedImageWriter image_writer, PageArena& arena)
      : RecordingDevice(std::move(laparams), pageno, arena, std::move(image_writer)) {}

  // A finished page replaces the one before.
  void end_page(std::uint32_t /*pageid*/) {
    if (std::optional<LTPage> page = analyzer.end_page()) result_ = std::move(page);
  }
  void begin_tag(const PSLiteral& tag, const PDFStackDict* props) {
    analyzer.begin_tag(tag, props);
  }
  void end_tag() { analyzer.end_tag(); }

  // The last finished page. Asking before any page has ended is a broken pairing of calls and
  // stops the process with "No result available".
  const LTPage& get_result() const;
  // The same page moved out, for a caller that is done with the device; the same stop when
  // there is none.
  LTPage take_result();

 private:
  std::optional<LTPage> result_;
};

// A recording device whose finished page stays in the arena, for readers of the records.
class ArenaPageDevice : public RecordingDevice {
 public:
  void end_page(std::uint32_t /*pageid*/) {
    if (std::optional<ArenaPage> page = analyzer.end_page_arena()) {
      result_.emplace(std::move(*page));
    }
  }
  // The finished page, valid until the arena's next reset; nothing when none has ended.
  std::optional<ArenaPage> take_result() {
    std::optional<ArenaPage> out = std::move(result_);
    result_.reset();
    return out;
  }

 protected:
  using RecordingDevice::RecordingDevice;

 private:
  std::optional<ArenaPage> result_;
};

// The device of table extraction: no marked content, and the page stays in the arena.
class PDFTableCollector : public ArenaPageDevice {
 public:
  PDFTableCollector(std::optional<LAParams> laparams, std::int32_t pageno, PageArena& arena)
      : ArenaPageDevice(std::move(laparams), pageno, arena) {}
};

// The device of whole-document text extraction: it records like the aggregator, marked content
// included, but leaves the page in the arena for a writer that reads the records themselves.
class PDFPageRecorder : public ArenaPageDevice {
 public:
  PDFPageRecorder(std::optional<LAParams> laparams, std::int32_t pageno, PageArena& arena)
      : ArenaPageDevice(std::move(laparams), pageno, arena) {}

  void begin_tag(const PSLiteral& tag, const PDFStackDict* props) {
    analyzer.begin_tag(tag, props);
  }
  void end_tag() { analyzer.end_tag(); }
};

static_assert(PDFDeviceType<PDFPageAggregator>);
static_assert(PDFDeviceType<PDFPageRecorder>);
static_assert(PDFDeviceType<PDFTableCollector>);

}  // namespace veltrin
