// The seam between the page interpreter and what consumes a page. The interpreter is a template
// over its device, so every call is a direct call resolved at compile time. A device derives
// from PDFDevice and declares only the operations it needs; the base's do-nothing versions
// serve the rest (a derived declaration hides the base one of the same name).
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/interp/device_values.hpp"
#include "core/model/objects.hpp"
#include "core/model/state.hpp"
#include "core/parser/tokenizer.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

struct PDFDevice {
  // Whenever the interpreter's current transformation matrix is set.
  void set_ctm(const Matrix& /*ctm*/) {}
  // Once at the start of a page, before its resources and state are loaded.
  void begin_page(std::uint32_t /*pageid*/, const Rect& /*mediabox*/, const Matrix& /*ctm*/) {}
  void end_page(std::uint32_t /*pageid*/) {}
  // Around a form XObject, an image XObject or an inline image; always paired, nested.
  void begin_figure(std::string_view /*name*/, const Rect& /*bbox*/, const Matrix& /*matrix*/) {}
  void end_figure(std::string_view /*name*/) {}
  void paint_path(const PDFGraphicState& /*graphicstate*/, bool /*stroke*/, bool /*fill*/,
                  bool /*evenodd*/, std::span<const PathSegment> /*path*/) {}
  void render_image(std::string_view /*name*/, const PDFStream& /*stream*/) {}
  // The one operation that may change the interpreter's state: layout devices move the text
  // state's line matrix past the rendered text.
  void render_string(PDFTextState& /*textstate*/, std::span<const PDFTextSeqItem> /*seq*/,
                     const PDFColorSpace& /*ncs*/, const PDFGraphicState& /*graphicstate*/) {}
  // `props` is null when the tag has no property list.
  void begin_tag(const PSLiteral& /*tag*/, const PDFStackDict* /*props*/) {}
  void end_tag() {}
  void do_tag(const PSLiteral& /*tag*/, const PDFStackDict* /*props*/) {}
};

template <typename D>
concept PDFDeviceType =
    std::derived_from<D, PDFDevice> &&
    requires(D& device, const Matrix& m, const Rect& r, const PDFGraphicState& gs,
             PDFTextState& ts, const PDFColorSpace& cs, const PDFStream& stream,
             std::span<const PathSegment> path, std::span<const PDFTextSeqItem> seq,
             const PSLiteral& tag, const PDFStackDict* props) {
      device.set_ctm(m);
      device.begin_page(std::uint32_t{}, r, m);
      device.end_page(std::uint32_t{});
      device.begin_figure(std::string_view{}, r, m);
      device.end_figure(std::string_view{});
      device.paint_path(gs, true, true, true, path);
      device.render_image(std::string_view{}, stream);
      device.render_string(ts, seq, cs, gs);
      device.begin_tag(tag, props);
      device.end_tag();
      device.do_tag(tag, props);
    };

static_assert(PDFDeviceType<PDFDevice>);

}  // namespace veltrin
