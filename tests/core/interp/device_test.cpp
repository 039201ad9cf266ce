/*
 * Drives every PDFDevice operation through a function template constrained by the PDFDeviceType
 * concept, so each call binds to the concrete device type's own members. A recorder that declares
 * only set_ctm and paint_path logs those two calls as strings, the plain PDFDevice must accept
 * every call, and a TagExtractor writing to a byte buffer must emit tag text and keep the last
 * matrix. The static_asserts stop compilation if either device no longer satisfies the concept.
 */
#include "core/interp/device.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/converter/output_sink.hpp"
#include "core/interp/tag_extractor.hpp"

namespace veltrin {
namespace {

// Declares two operations; the others fall back to the do-nothing defaults.
struct PathRecorder : PDFDevice {
  std::vector<std::string> calls;
  // Only the matrix's e entry is logged; drive passes 7, which std::to_string prints as
  // "7.000000".
  void set_ctm(const Matrix& ctm) { calls.push_back("ctm " + std::to_string(ctm.e)); }
  void paint_path(const PDFGraphicState& gs, bool stroke, bool fill, bool evenodd,
                  std::span<const PathSegment> path) {
    std::string call = "paint";
    call += stroke ? " S" : "";
    call += fill ? " F" : "";
    call += evenodd ? " *" : "";
    call += " w=" + std::to_string(static_cast<int>(gs.linewidth));
    // Each segment is logged as the integer of its kind; drive's move, line, curve and close path
    // give "0 1 2 3".
    for (const auto& segment : path) call += " " + std::to_string(static_cast<int>(segment.kind()));
    calls.push_back(call);
  }
};

static_assert(PDFDeviceType<PathRecorder>);
static_assert(PDFDeviceType<TagExtractor<ByteBufferSink>>);

// Calls every operation the way the interpreter does: on the concrete device type.
template <PDFDeviceType D>
void drive(D& device) {
  PDFGraphicState gs;
  gs.linewidth = 2;
  PDFTextState ts;
  const std::vector<PathSegment> path = {PathSegment::move_to(0, 0), PathSegment::line_to(1, 1),
                                         PathSegment::curve_to(1, 2, 3, 4, 5, 6),
                                         PathSegment::close_path()};
  const std::vector<PDFTextSeqItem> seq = {PDFTextSeqItem::bytes({'A'}),
                                           PDFTextSeqItem::number(-120)};
  device.begin_page(1, Rect{0, 0, 612, 792}, Matrix{});
  device.set_ctm(Matrix{1, 0, 0, 1, 7, 0});
  device.begin_figure("Im0", Rect{0, 0, 1, 1}, Matrix{});
  device.render_image("Im0", PDFStream());
  device.end_figure("Im0");
  // Stroke true, fill false and evenodd true give "paint S *", and the line width 2 set above
  // gives "w=2".
  device.paint_path(gs, true, false, true, path);
  device.render_string(ts, seq, gs.ncs, gs);
  const PSLiteral tag("P");
  device.begin_tag(tag, nullptr);
  device.do_tag(tag, nullptr);
  device.end_tag();
  device.end_page(1);
}

TEST(PDFDevice, CallsReachTheDeviceDeclarationsAndDefaultsDoNothing) {
  PathRecorder recorder;
  drive(recorder);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"ctm 7.000000", "paint S * w=2 0 1 2 3"}));

  PDFDevice nothing;
  drive(nothing);  // every default accepts its call

  Bytes out;
  TagExtractor<ByteBufferSink> tags(ByteBufferSink(out), "utf-8");
  drive(tags);
  // begin_tag, do_tag and end_tag with the tag P must give exactly "<P><P></P>"; the other calls
  // add nothing to the output.
  EXPECT_EQ(std::string(as_chars(out)), "<P><P></P>");
  // The extractor keeps the matrix last passed to set_ctm.
  EXPECT_EQ(tags.ctm(), (Matrix{1, 0, 0, 1, 7, 0}));
}

}  // namespace
}  // namespace veltrin
