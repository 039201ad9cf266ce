// The hOCR writer: analysed layout pages as an XHTML document of `ocr_page`, `ocr_block`,
// `ocr_line` and `ocrx_word` elements whose boxes are measured from the page's top left.
// Words are runs of characters of one font, baseline and size. Output errors are dropped, as
// every writer does.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/converter/hocr_text.hpp"
#include "core/converter/item_walk.hpp"
#include "core/converter/markup.hpp"
#include "core/converter/output_sink.hpp"
#include "core/converter/page_writer.hpp"
#include "core/layout/container.hpp"
#include "core/layout/params.hpp"
#include "core/utils/numfmt.hpp"
#include "core/utils/unicode_props.hpp"

namespace veltrin {

template <OutputSink Sink>
class HOCRConverter : public PageWriter<Sink> {
  using Base = PageWriter<Sink>;
  using Base::codec_;
  using Base::pageno_;

 public:
  // Writes the document header, naming `codec` as the charset when it is not empty (the bytes
  // are UTF-8 whatever it names), one write per line.
  HOCRConverter(Sink outfp, std::string codec, std::int32_t pageno,
                std::optional<LAParams> laparams)
      : Base(std::move(outfp), std::move(codec), pageno, std::move(laparams)) {
    for (const std::string& line : hocr_header_lines(codec_)) this->put(line);
  }

  // Characters XML does not allow (control characters other than tab, line feed and carriage
  // return, U+FFFE, U+FFFF) are left out of words and of the text between them when set, and
  // written as U+FFFD when not.
  void set_stripcontrol(bool stripcontrol) { stripcontrol_ = stripcontrol; }

  // One `ocr_page` division; the page is consumed. A word still open at the end of a line, a
  // box or the page is written inside it.
  void receive_layout(LTPage ltpage) {
    page_bbox_ = ltpage.bbox();
    buf_.clear();
    buf_ += "<div class='ocr_page' id='";
    append_int(buf_, ltpage.pageid);
    buf_ += "' title='";
    append_bbox_repr(buf_, page_bbox_.y1, page_bbox_);
    buf_ += "'>\n";
    this->put(buf_);
    for (const LTItem& item : ltpage.container.items) render_item(item);
    close_element("</div>\n");
    pageno_ = wrapping_increment(pageno_);
  }

  // One item and everything inside it.
  void render_item(const LTItem& item) {
    walk_items(
        item, [this](const LTItem& it) { return render_own(it); }, [](const LTItem&) {});
  }

  // Adds the character to the open word, or ends that word and opens another. A white-space
  // character ends the word and is written between words as it is.
  void process_char(const LTChar& ch) {
    if (!within_chars_) {
      start_word(ch);
      return;
    }
    if (is_all_white_space(ch.text)) {
      write_word();
      write_text(ch.text);
      return;
    }
    if (ch.fontname == working_font_ && within_tolerance(working_bbox_.y0, ch.component.y0) &&
        within_tolerance(working_size_, ch.size)) {
      working_text_ += ch.text;
      working_bbox_.x1 = ch.component.x1;
      return;
    }
    write_word();
    start_word(ch);
  }

  // The open word as an `ocrx_word` span, if it has any text; the word is closed either way.
  void write_word() {
    if (!working_text_.empty()) {
      buf_.clear();
      append_word_span(buf_, working_font_, working_size_, page_bbox_.y1, working_bbox_,
                       working_text_, illegal_chars());
      this->put(buf_);
    }
    within_chars_ = false;
  }

  // Text between words, unescaped; characters XML does not allow removed or replaced.
  void write_text(std::string_view text) {
    this->put(xml_chars(text, illegal_chars(), stripped_));
  }

  // The open word, then the end of the document. Nothing stops more writing after it.
  void write_footer() {
    if (within_chars_) write_word();
    this->put("<!-- comment in the following line to debug -->\n");
    this->put(kHocrFooterLine);
  }
  void close() {
    write_footer();
    this->flush();
  }

  bool stripcontrol() const { return stripcontrol_; }
  bool within_chars() const { return within_chars_; }

 private:
  IllegalChars illegal_chars() const {
    return stripcontrol_ ? IllegalChars::Remove : IllegalChars::Replace;
  }

  // NaN on either side counts as within.
  static bool within_tolerance(double a, double b) { return !(std::fabs(a - b) > 0.001); }

  void start_word(const LTChar& ch) {
    within_chars_ = true;
    working_text_ = ch.text;
    working_bbox_ = ch.bbox();
    working_font_ = ch.fontname;
    working_size_ = ch.size;
  }

  // A word still open belongs to the element being closed.
  void close_element(std::string_view end_tag) {
    if (within_chars_) write_word();
    this->put(end_tag);
  }

  void write_anno(const LTAnno& anno) {
    if (within_chars_) write_word();
    write_text(anno.text);
  }

  void write_line(const TextLineCommon& line) {
    buf_.clear();
    buf_ += "<span class='ocr_line' title='";
    append_bbox_repr(buf_, page_bbox_.y1, line.bbox());
    buf_ += "'>";
    this->put(buf_);
    for (const TextLineElement& element : line.elements) {
      if (const auto* ch = std::get_if<LTChar>(&element)) {
        process_char(*ch);
      } else {
        write_anno(std::get<LTAnno>(element));
      }
    }
    close_element("</span>\n");
  }

  void write_box(const TextBoxType& box) {
    buf_.clear();
    buf_ += "<div class='ocr_block' id='";
    append_int(buf_, box.box_index());
    buf_ += "' title='";
    append_bbox_repr(buf_, page_bbox_.y1, box.bbox());
    buf_ += "'>\n";
    this->put(buf_);
    std::visit(
        [this](const auto& b) {
          for (const auto& line : b.lines) write_line(line);
        },
        static_cast<const TextBoxType::variant&>(box));
    close_element("</div>\n");
  }

  // What belongs to the item itself; true for a figure or page, whose items come next.
  bool render_own(const LTItem& item) {
    return std::visit(
        [this](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, LTChar>) {
            process_char(it);
          } else if constexpr (std::is_same_v<T, LTAnno>) {
            write_anno(it);
          } else if constexpr (std::is_same_v<T, TextLineType>) {
            write_line(it.common());
          } else if constexpr (std::is_same_v<T, TextBoxType>) {
            write_box(it);
          } else if constexpr (std::is_same_v<T, Owned<LTFigure>> ||
                               std::is_same_v<T, Owned<LTPage>>) {
            return true;
          }
          return false;
        },
        static_cast<const LTItem::variant&>(item));
  }

  bool stripcontrol_ = false;
  bool within_chars_ = false;
  Rect page_bbox_{};
  std::string working_text_;
  Rect working_bbox_{};
  std::string working_font_;
  double working_size_ = 0.0;
  std::string buf_;       // the element being built
  std::string stripped_;  // text with its illegal characters removed or replaced
};

}  // namespace veltrin
