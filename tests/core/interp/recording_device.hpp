// A device that records every call the interpreter makes, as one line of text per call (for
// tables of expected calls) and as values (for checks on what a call carried). It stands in for
// the pipeline's devices: like the layout devices it may move the text state's line matrix past
// each shown string, which the interpreter must keep for the next text operator.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/interp/device.hpp"
#include "core/model/bytes.hpp"
#include "core/utils/numfmt.hpp"

namespace veltrin::testing {

// Zero is written 0.0 whatever its sign: the expected calls do not tell the two apart.
inline std::string matrix_text(const Matrix& m) {
  const double v[] = {m.a + 0.0, m.b + 0.0, m.c + 0.0, m.d + 0.0, m.e + 0.0, m.f + 0.0};
  return format_tuple_debug(v);
}

inline std::string rect_text(const Rect& r) {
  const double v[] = {r.x0 + 0.0, r.y0 + 0.0, r.x1 + 0.0, r.y1 + 0.0};
  return format_tuple_debug(v);
}

inline std::string segment_text(const PathSegment& s) {
  if (const auto* m = s.get_if<PathSegment::MoveTo>()) {
    return "m" + format_tuple_debug(std::vector<double>{m->x, m->y});
  }
  if (const auto* l = s.get_if<PathSegment::LineTo>()) {
    return "l" + format_tuple_debug(std::vector<double>{l->x, l->y});
  }
  if (const auto* c = s.get_if<PathSegment::CurveTo>()) {
    return "c" + format_tuple_debug(std::vector<double>{c->x1, c->y1, c->x2, c->y2, c->x3, c->y3});
  }
  return "h";
}

struct RecordedString {
  PDFTextState textstate;  // as the interpreter handed it over
  std::vector<PDFTextSeqItem> seq;
  PDFColorSpace ncs;
  PDFGraphicState graphicstate;
};

struct RecordedPath {
  PDFGraphicState graphicstate;
  bool stroke, fill, evenodd;
  std::vector<PathSegment> path;
};

struct RecordedTag {
  std::string tag;
  std::optional<PDFStackDict> props;
};

struct RecordedImage {
  std::string name;
  PDFStream stream;
};

struct RecordedPage {
  std::uint32_t pageid;
  Rect mediabox;
  Matrix ctm;
};

struct RecordingDevice : PDFDevice {
  std::vector<std::string> calls;
  std::vector<RecordedPage> pages;
  std::vector<Matrix> ctms;
  std::vector<RecordedString> strings;
  std::vector<RecordedPath> paths;
  std::vector<RecordedTag> tags;
  std::vector<RecordedImage> images;
  // When set, each render_string moves the line matrix to this point (as a layout device would
  // after measuring the text).
  std::optional<Point> move_linematrix_to;

  void set_ctm(const Matrix& ctm) {
    ctms.push_back(ctm);
    calls.push_back("set_ctm " + matrix_text(ctm));
  }
  void begin_page(std::uint32_t pageid, const Rect& mediabox, const Matrix& ctm) {
    pages.push_back({pageid, mediabox, ctm});
    calls.push_back("begin_page " + std::to_string(pageid) + " " + rect_text(mediabox) + " " +
                    matrix_text(ctm));
  }
  void end_page(std::uint32_t pageid) { calls.push_back("end_page " + std::to_string(pageid)); }
  void begin_figure(std::string_view name, const Rect& bbox, const Matrix& matrix) {
    calls.push_back("begin_figure " + std::string(name) + " " + rect_text(bbox) + " " +
                    matrix_text(matrix));
  }
  void end_figure(std::string_view name) { calls.push_back("end_figure " + std::string(name)); }
  void paint_path(const PDFGraphicState& gs, bool stroke, bool fill, bool evenodd,
                  std::span<const PathSegment> path) {
    std::string line = "paint_path";
    line += stroke ? " stroke" : "";
    line += fill ? " fill" : "";
    line += evenodd ? " evenodd" : "";
    for (const PathSegment& s : path) line += " " + segment_text(s);
    calls.push_back(line);
    paths.push_back({gs, stroke, fill, evenodd, {path.begin(), path.end()}});
  }
  void render_image(std::string_view name, const PDFStream& stream) {
    calls.push_back("render_image " + std::string(name));
    images.push_back({std::string(name), stream});
  }
  void render_string(PDFTextState& textstate, std::span<const PDFTextSeqItem> seq,
                     const PDFColorSpace& ncs, const PDFGraphicState& gs) {
    std::string line = "render_string";
    for (const PDFTextSeqItem& item : seq) {
      if (const Bytes* b = item.bytes_if()) {
        line += " (" + std::string(as_chars(*b)) + ")";
      } else {
        line += " " + format_float_debug(*item.number_if());
      }
    }
    calls.push_back(line);
    strings.push_back({textstate, {seq.begin(), seq.end()}, ncs, gs});
    if (move_linematrix_to) textstate.linematrix = *move_linematrix_to;
  }
  void begin_tag(const PSLiteral& tag, const PDFStackDict* props) {
    calls.push_back("begin_tag " + tag.name() + (props ? " props" : ""));
    tags.push_back({tag.name(), props ? std::optional<PDFStackDict>(*props) : std::nullopt});
  }
  void end_tag() { calls.push_back("end_tag"); }
  void do_tag(const PSLiteral& tag, const PDFStackDict* /*props*/) {
    calls.push_back("do_tag " + tag.name());
  }
};

static_assert(PDFDeviceType<RecordingDevice>);

}  // namespace veltrin::testing
