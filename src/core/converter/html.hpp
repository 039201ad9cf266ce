// The HTML writer: analysed layout pages as one HTML document of absolutely positioned elements,
// pages stacked top to bottom with a margin between them, then an index of page links.
// Coloured outlines of pages, curves and (in debug colours) figures, lines, boxes and groups
// are drawn for every key that has a colour. Output errors are dropped, as every writer does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/converter/html_names.hpp"
#include "core/converter/item_walk.hpp"
#include "core/converter/markup.hpp"
#include "core/converter/output_sink.hpp"
#include "core/converter/page_writer.hpp"
#include "core/layout/container.hpp"
#include "core/layout/params.hpp"
#include "core/utils/numfmt.hpp"
#include "core/utils/text.hpp"

namespace veltrin {

template <OutputSink Sink>
class HTMLConverter : public PageWriter<Sink> {
  using Base = PageWriter<Sink>;
  using Base::codec_;
  using Base::pageno_;

 public:
  // Writes the document header, naming `codec` as the charset when it is not empty (the bytes
  // are UTF-8 whatever it names). Scale 1, normal layout, page anchors on, margin 50, default
  // colours.
  HTMLConverter(Sink outfp, std::string codec, std::int32_t pageno,
                std::optional<LAParams> laparams)
      : Base(std::move(outfp), std::move(codec), pageno, std::move(laparams)) {
    this->put("<html><head>\n");
    if (codec_.empty()) {
      this->put("<meta http-equiv=\"Content-Type\" content=\"text/html\">\n");
    } else {
      this->put("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + codec_ +
                "\">\n");
    }
    this->put("</head><body>\n");
  }

  // The debug colours when `debug` is above 0.
  static HTMLConverter with_debug(Sink outfp, std::string codec, std::int32_t pageno,
                                  std::optional<LAParams> laparams, std::int32_t debug) {
    HTMLConverter out(std::move(outfp), std::move(codec), pageno, std::move(laparams));
    if (debug > 0) {
      out.rect_colors_ = debug_rect_colors();
      out.text_colors_ = debug_text_colors();
    }
    return out;
  }

  static HTMLConverter with_options(Sink outfp, std::string codec, std::int32_t pageno,
                                    std::optional<LAParams> laparams, double scale,
                                    double fontscale) {
    HTMLConverter out(std::move(outfp), std::move(codec), pageno, std::move(laparams));
    out.set_scale(scale, fontscale);
    return out;
  }

  void set_scale(double scale, double fontscale) {
    scale_ = scale;
    fontscale_ = fontscale;
  }
  // "exact" places every character on its own; any other mode writes text boxes as blocks.
  void set_layoutmode(std::string layoutmode) { layoutmode_ = std::move(layoutmode); }
  void set_showpageno(bool showpageno) { showpageno_ = showpageno; }
  void set_pagemargin(std::int32_t pagemargin) { pagemargin_ = pagemargin; }
  // A key without a colour draws no outline (or writes no labelled text).
  void set_rect_colors(ColorMap colors) { rect_colors_ = std::move(colors); }
  void set_text_colors(ColorMap colors) { text_colors_ = std::move(colors); }

  // One page below the ones before; the page is consumed.
  void receive_layout(LTPage ltpage) {
    const LTComponent& box = component_of(ltpage);
    yoffset_ += box.y1;
    outline("page", box);
    if (showpageno_) {
      buf_.clear();
      buf_ += "<div style=\"position:absolute; top:";
      append_trunc_int(buf_, (yoffset_ - box.y1) * scale_);
      buf_ += "px;\"><a name=\"";
      append_int(buf_, ltpage.pageid);
      buf_ += "\">Page ";
      append_int(buf_, ltpage.pageid);
      buf_ += "</a></div>\n";
      this->put(buf_);
    }
    for (const LTItem& item : ltpage.container.items) render_item(item);
    if (const auto& groups = ltpage.groups()) {
      for (const LTTextGroup& group : *groups) show_group(group);
    }
    pageno_ = wrapping_increment(pageno_);
    yoffset_ += pagemargin_;
  }

  // One item and everything inside it. A page standing among items writes nothing.
  void render_item(const LTItem& item) {
    walk_items(
        item, [this](const LTItem& it) { return render_own(it); },
        [this](const LTItem& it) {
          if (std::holds_alternative<Owned<LTFigure>>(it)) this->put("</div>");
        });
  }

  // Outlines of the group and of the groups inside it; the boxes in it write nothing.
  void show_group(const LTTextGroup& group) {
    walk_group(
        group, [this](const LTTextGroup& g) { outline("textgroup", g.component); },
        [](const TextBoxType&) {}, [](const LTTextGroup&) {});
  }

  // An outline in the key's colour at left x, top y (in PDF units), nothing when the key has
  // no colour.
  void place_rect(std::string_view key, double x, double y, double w, double h) {
    const auto color = rect_colors_.find(key);
    if (color == rect_colors_.end()) return;
    buf_.clear();
    buf_ += "<span style=\"position:absolute; border: ";
    buf_ += color->second;
    buf_ += " 1px solid; left:";
    append_box_style(x, y, w, h);
    buf_ += "\"></span>\n";
    this->put(buf_);
  }

  // A label in the key's colour, nothing when the key has no text colour.
  void place_text(std::string_view key, std::string_view text, double x, double y, double size) {
    const auto color = text_colors_.find(key);
    if (color == text_colors_.end()) return;
    buf_.clear();
    buf_ += "<span style=\"position:absolute; color:";
    buf_ += color->second;
    buf_ += "; left:";
    append_trunc_int(buf_, x * scale_);
    buf_ += "px; top:";
    append_trunc_int(buf_, (yoffset_ - y) * scale_);
    buf_ += "px; font-size:";
    append_trunc_int(buf_, (size * scale_) * fontscale_);
    buf_ += "px;\">";
    append_enc(buf_, text);
    buf_ += "</span>\n";
    this->put(buf_);
  }

  // Opens a `div` with a border named by `key` itself; "</div>" closes it.
  void begin_div(std::string_view key, double x, double y, double w, double h,
                 std::string_view writing_mode) {
    buf_.clear();
    buf_ += "<div style=\"position:absolute; border: ";
    buf_ += key;
    buf_ += " 1px solid; writing-mode:";
    buf_ += writing_mode;
    buf_ += "; left:";
    append_box_style(x, y, w, h);
    buf_ += "\">";
    this->put(buf_);
  }

  // Links to pages 1 to pageno - 1, then the end of the document. Nothing stops more pages or a
  // second footer from being written after it.
  void write_footer() {
    buf_.clear();
    buf_ += "<div style=\"position:absolute; top:0px;\">Page: ";
    for (std::int32_t i = 1; i < pageno_; ++i) {
      if (i != 1) buf_ += ", ";
      buf_ += "<a href=\"#";
      append_int(buf_, i);
      buf_ += "\">";
      append_int(buf_, i);
      buf_ += "</a>";
    }
    buf_ += "</div>\n";
    this->put(buf_);
    this->put("</body></html>\n");
  }

  void close() {
    write_footer();
    this->flush();
  }

  double scale() const { return scale_; }
  double fontscale() const { return fontscale_; }
  const std::string& layoutmode() const { return layoutmode_; }
  bool showpageno() const { return showpageno_; }
  std::int32_t pagemargin() const { return pagemargin_; }
  const ColorMap& rect_colors() const { return rect_colors_; }
  const ColorMap& text_colors() const { return text_colors_; }
  double yoffset() const { return yoffset_; }

 private:
  bool exact() const { return layoutmode_ == "exact"; }

  // "{left}px; top:{top}px; width:{w}px; height:{h}px;" in pixels, after "left:".
  void append_box_style(double x, double y, double w, double h) {
    append_trunc_int(buf_, x * scale_);
    buf_ += "px; top:";
    append_trunc_int(buf_, (yoffset_ - y) * scale_);
    buf_ += "px; width:";
    append_trunc_int(buf_, w * scale_);
    buf_ += "px; height:";
    append_trunc_int(buf_, h * scale_);
    buf_ += "px;";
  }

  void outline(std::string_view key, const LTComponent& box) {
    place_rect(key, box.x0, box.y1, box.x1 - box.x0, box.y1 - box.y0);
  }

  void begin_box_div(std::string_view key, const LTComponent& box, std::string_view mode) {
    begin_div(key, box.x0, box.y1, box.x1 - box.x0, box.y1 - box.y0, mode);
  }

  // What belongs to the item itself; true for a figure, whose items come next.
  bool render_own(const LTItem& item) {
    return std::visit(
        [this](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, LTChar>) {
            write_char(it);
          } else if constexpr (std::is_same_v<T, LTAnno>) {
            this->put(enc(it.text));
          } else if constexpr (std::is_same_v<T, LTCurve>) {
            outline("curve", it.component);
          } else if constexpr (std::is_same_v<T, LTImage>) {
            write_image(it);
          } else if constexpr (std::is_same_v<T, TextLineType>) {
            outline("textline", component_of(it));
          } else if constexpr (std::is_same_v<T, TextBoxType>) {
            write_textbox(it);
          } else if constexpr (std::is_same_v<T, Owned<LTFigure>>) {
            begin_box_div("figure", component_of(*it), "lr-tb");
            return true;
          }
          return false;
        },
        static_cast<const LTItem::variant&>(item));
  }

  void write_char(const LTChar& ch) {
    if (exact()) {
      outline("char", ch.component);
      place_text("char", ch.text, ch.component.x0, ch.component.y1, ch.size);
      return;
    }
    if (ch.fontname != family_of_) {
      family_of_ = ch.fontname;
      family_ = html_font_family(ch.fontname);
    }
    buf_.clear();
    buf_ += "<span style=\"font-family: ";
    buf_ += family_;
    buf_ += "; font-size:";
    append_trunc_int(buf_, (ch.size * scale_) * fontscale_);
    buf_ += "px\">";
    append_enc(buf_, ch.text);
    buf_ += "</span>";
    this->put(buf_);
  }

  void write_image(const LTImage& image) {
    const LTComponent& box = image.component;
    buf_.clear();
    buf_ += "<img src=\"";
    append_safe_name(buf_, image.name);
    buf_ += "\" border=\"1\" style=\"position:absolute; left:";
    append_trunc_int(buf_, box.x0 * scale_);
    buf_ += "px; top:";
    append_trunc_int(buf_, (yoffset_ - box.y1) * scale_);
    buf_ += "px;\" width=\"";
    append_trunc_int(buf_, (box.x1 - box.x0) * scale_);
    buf_ += "\" height=\"";
    append_trunc_int(buf_, (box.y1 - box.y0) * scale_);
    buf_ += "\" />\n";
    this->put(buf_);
  }

  void write_textbox(const TextBoxType& box) {
    const LTComponent& b = box.component();
    outline("textbox", b);
    std::string label;
    append_int(label, static_cast<std::int64_t>(box.box_index()) + 1);
    place_text("textbox", label, b.x0, b.y1, 20.0);
    if (exact()) return;
    begin_box_div("textbox", b, box.is_vertical() ? "tb-rl" : "lr-tb");
    this->put(enc(box.get_text()));
    this->put("</div>");
  }

  double scale_ = 1.0;
  double fontscale_ = 1.0;
  std::string layoutmode_ = "normal";
  bool showpageno_ = true;
  std::int32_t pagemargin_ = 50;
  ColorMap rect_colors_ = default_rect_colors();
  ColorMap text_colors_ = default_text_colors();
  double yoffset_ = 50.0;
  std::string buf_;         // the element being built
  std::string family_of_;   // the font name whose CSS family is in `family_`
  std::string family_;
};

}  // namespace veltrin
