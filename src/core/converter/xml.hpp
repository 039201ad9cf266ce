// The XML writer: analysed layout pages as one XML document, a `page` element per page with its
// text boxes, lines and characters, figures, graphics, images and layout groups. Output errors
// are dropped, as every writer does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/converter/item_walk.hpp"
#include "core/converter/line_order.hpp"
#include "core/converter/markup.hpp"
#include "core/converter/output_sink.hpp"
#include "core/converter/page_writer.hpp"
#include "core/layout/bidi.hpp"
#include "core/layout/container.hpp"
#include "core/layout/params.hpp"
#include "core/utils/numfmt.hpp"
#include "core/utils/text.hpp"

namespace veltrin {

template <OutputSink Sink>
class XMLConverter : public PageWriter<Sink> {
  using Base = PageWriter<Sink>;
  using Base::codec_;

 public:
  // Writes the XML declaration, naming `codec` as the encoding when it is not empty (the bytes
  // are UTF-8 whatever it names), and the opening `pages` tag. `pageno` changes nothing.
  XMLConverter(Sink outfp, std::string codec, std::int32_t pageno,
               std::optional<LAParams> laparams)
      : Base(std::move(outfp), std::move(codec), pageno, std::move(laparams)) {
    if (codec_.empty()) {
      this->put("<?xml version=\"1.0\" ?>\n");
    } else {
      this->put("<?xml version=\"1.0\" encoding=\"" + codec_ + "\" ?>\n");
    }
    this->put("<pages>\n");
  }

  // Characters XML does not allow (control characters other than tab, line feed and carriage
  // return, U+FFFE, U+FFFF) are left out of text when set, and written as U+FFFD when not.
  void set_stripcontrol(bool stripcontrol) { stripcontrol_ = stripcontrol; }

  // One complete `page` element; the page is consumed.
  void receive_layout(LTPage ltpage) {
    buf_.clear();
    buf_ += "<page id=\"";
    append_int(buf_, ltpage.pageid);
    buf_ += "\" bbox=\"";
    append_bbox2str(buf_, ltpage.bbox());
    buf_ += "\" rotate=\"";
    append_trunc_int(buf_, ltpage.rotate);
    buf_ += "\">\n";
    this->put(buf_);
    for (const LTItem& item : ltpage.container.items) render_item(item);
    if (const auto& groups = ltpage.groups()) {
      this->put("<layout>\n");
      for (const LTTextGroup& group : *groups) show_group(group);
      this->put("</layout>\n");
    }
    this->put("</page>\n");
  }

  // One item and everything inside it. A page standing among items writes nothing.
  void render_item(const LTItem& item) {
    walk_items(
        item, [this](const LTItem& it) { return render_own(it); },
        [this](const LTItem& it) {
          if (std::holds_alternative<Owned<LTFigure>>(it)) this->put("</figure>\n");
        });
  }

  void render_textline_element(const TextLineElement& element) {
    if (const auto* ch = std::get_if<LTChar>(&element)) {
      write_char(*ch);
    } else {
      write_anno(std::get<LTAnno>(element));
    }
  }

  // The elements in display order when the line holds right-to-left text, line ends last.
  void render_textline_elements_with_bidi(std::span<const TextLineElement> elements) {
    textline_display_order(elements, order_);
    for (const std::size_t i : order_) render_textline_element(elements[i]);
  }

  // A `textgroup` element per group, nested as the groups are, with an empty `textbox` element
  // per box.
  void show_group(const LTTextGroup& group) {
    walk_group(
        group,
        [this](const LTTextGroup& g) {
          buf_.clear();
          buf_ += "<textgroup bbox=\"";
          append_bbox2str(buf_, g.bbox());
          buf_ += "\">\n";
          this->put(buf_);
        },
        [this](const TextBoxType& box) {
          buf_.clear();
          buf_ += "<textbox id=\"";
          append_int(buf_, box.box_index());
          buf_ += "\" bbox=\"";
          append_bbox2str(buf_, box.bbox());
          buf_ += "\" />\n";
          this->put(buf_);
        },
        [this](const LTTextGroup&) { this->put("</textgroup>\n"); });
  }

  // Text content: characters XML does not allow removed or replaced, then escaped.
  void write_text(std::string_view text) {
    text = xml_chars(text, stripcontrol_ ? IllegalChars::Remove : IllegalChars::Replace,
                     stripped_);
    this->put(enc(text));
  }

  // Ends the document and flushes. Nothing stops more pages or a second close from writing
  // after it.
  void close() {
    this->put("</pages>\n");
    this->flush();
  }

  bool stripcontrol() const { return stripcontrol_; }

 private:
  // What belongs to the item itself; true for a figure, whose items come next.
  bool render_own(const LTItem& item) {
    return std::visit(
        [this](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, LTChar>) {
            write_char(it);
          } else if constexpr (std::is_same_v<T, LTAnno>) {
            write_anno(it);
          } else if constexpr (std::is_same_v<T, LTCurve>) {
            buf_.clear();
            buf_ += "<curve linewidth=\"";
            append_trunc_int(buf_, it.linewidth);
            buf_ += "\" bbox=\"";
            append_bbox2str(buf_, it.bbox());
            buf_ += "\" pts=\"";
            buf_ += it.get_pts();
            buf_ += "\"/>\n";
            this->put(buf_);
          } else if constexpr (std::is_same_v<T, LTLine>) {
            write_segment("<line linewidth=\"", it.curve.linewidth, it.bbox());
          } else if constexpr (std::is_same_v<T, LTRect>) {
            write_segment("<rect linewidth=\"", it.curve.linewidth, it.bbox());
          } else if constexpr (std::is_same_v<T, LTImage>) {
            buf_.clear();
            buf_ += "<image width=\"";
            append_trunc_int(buf_, it.width());
            buf_ += "\" height=\"";
            append_trunc_int(buf_, it.height());
            buf_ += "\" />\n";
            this->put(buf_);
          } else if constexpr (std::is_same_v<T, TextLineType>) {
            write_textline(it.common());
          } else if constexpr (std::is_same_v<T, TextBoxType>) {
            write_textbox(it);
          } else if constexpr (std::is_same_v<T, Owned<LTFigure>>) {
            buf_.clear();
            buf_ += "<figure name=\"";
            append_attribute(it->name);
            buf_ += "\" bbox=\"";
            append_bbox2str(buf_, it->bbox());
            buf_ += "\">\n";
            this->put(buf_);
            return true;
          }
          return false;
        },
        static_cast<const LTItem::variant&>(item));
  }

  // A value from the file inside an attribute: escaped, characters XML does not allow replaced.
  void append_attribute(std::string_view value) {
    append_enc(buf_, xml_chars(value, IllegalChars::Replace, stripped_));
  }

  // Characters come in runs of one font: a name found legal is not scanned again.
  void append_font(std::string_view font) {
    if (font == legal_font_) {
      append_enc(buf_, font);
      return;
    }
    const std::string_view legal = xml_chars(font, IllegalChars::Replace, stripped_);
    if (legal.data() == font.data()) legal_font_.assign(font);
    append_enc(buf_, legal);
  }

  void write_segment(std::string_view start, double linewidth, const Rect& bbox) {
    buf_.clear();
    buf_ += start;
    append_trunc_int(buf_, linewidth);
    buf_ += "\" bbox=\"";
    append_bbox2str(buf_, bbox);
    buf_ += "\" />\n";
    this->put(buf_);
  }

  void write_char(const LTChar& ch) {
    buf_.clear();
    buf_ += "<text font=\"";
    append_font(ch.fontname);
    buf_ += "\" bbox=\"";
    append_bbox2str(buf_, ch.bbox());
    buf_ += "\" size=\"";
    append_fixed3(buf_, ch.size);
    buf_ += "\">";
    this->put(buf_);
    write_normalized(ch.text);
    this->put("</text>\n");
  }

  void write_anno(const LTAnno& anno) {
    this->put("<text>");
    write_normalized(anno.text);
    this->put("</text>\n");
  }

  // Presentation forms folded; the copy is made only for text that has any.
  void write_normalized(std::string_view text) {
    if (contains_arabic_presentation_forms(text)) {
      write_text(normalize_presentation_forms_for_output(text));
    } else {
      write_text(text);
    }
  }

  void write_textline(const TextLineCommon& line) {
    buf_.clear();
    buf_ += "<textline bbox=\"";
    append_bbox2str(buf_, line.bbox());
    buf_ += "\">\n";
    this->put(buf_);
    render_textline_elements_with_bidi(line.elements);
    this->put("</textline>\n");
  }

  void write_textbox(const TextBoxType& box) {
    buf_.clear();
    buf_ += "<textbox id=\"";
    append_int(buf_, box.box_index());
    buf_ += "\" bbox=\"";
    append_bbox2str(buf_, box.bbox());
    buf_ += box.is_vertical() ? "\" wmode=\"vertical\">\n" : "\">\n";
    this->put(buf_);
    std::visit(
        [this](const auto& b) {
          for (const auto& line : b.lines) write_textline(line);
        },
        static_cast<const TextBoxType::variant&>(box));
    this->put("</textbox>\n");
  }

  bool stripcontrol_ = false;
  std::string buf_;       // the tag being built
  std::string stripped_;  // text or a value with its illegal characters removed or replaced
  std::vector<std::size_t> order_;  // a line's elements in the order they are written
  std::string legal_font_;          // the last font name that needed no replacement
};

}  // namespace veltrin
