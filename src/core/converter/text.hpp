// The text writer: analysed layout pages as plain text. Each text box's text is followed by a
// line feed and each page by a form feed; nothing else is added. Output errors are dropped, so
// a failing sink loses text silently, as every writer does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/converter/item_walk.hpp"
#include "core/converter/output_sink.hpp"
#include "core/converter/page_writer.hpp"
#include "core/converter/text_records.hpp"
#include "core/layout/container.hpp"
#include "core/layout/params.hpp"
#include "core/utils/numfmt.hpp"

namespace veltrin {

template <OutputSink Sink>
class TextConverter : public PageWriter<Sink> {
  using Base = PageWriter<Sink>;

 public:
  // `codec` and `pageno` are kept for the caller but change nothing: the output is always
  // UTF-8 and page numbers come from the pages. Writes nothing yet.
  TextConverter(Sink outfp, std::string codec, std::int32_t pageno,
                std::optional<LAParams> laparams, bool showpageno)
      : Base(std::move(outfp), std::move(codec), pageno, std::move(laparams)),
        showpageno_(showpageno) {}

  // Writes one page: its page-number line when asked for, its items, a form feed. The page is
  // consumed.
  void receive_layout(LTPage ltpage) {
    if (showpageno_) {
      std::string line = "Page ";
      append_int(line, ltpage.pageid);
      line += '\n';
      write_text(line);
    }
    const LTItem page(Owned<LTPage>(std::move(ltpage)));
    render_item(page);
    write_text("\f");
  }

  // Writes one page still held as records in its arena, not yet analysed: exactly what
  // receive_layout writes for the page the aggregator makes of them with these parameters,
  // without making a layout item.
  void receive_records(const ArenaPage& page, const ArenaLookup& arena,
                       const LAParams& laparams) {
    if (showpageno_) {
      std::string line = "Page ";
      append_int(line, page.pageid);
      line += '\n';
      write_text(line);
    }
    // The page and its form feed in one write: a buffer sink then holds the page at its size.
    scratch_.clear();
    append_records_text(scratch_, page, arena, laparams);
    scratch_ += '\f';
    write_text(scratch_);
  }

  // One item and everything inside it, in order, however deep figures nest.
  void render_item(const LTItem& item) {
    walk_items(
        item, [this](const LTItem& it) { return render_own(it); }, [](const LTItem&) {});
  }

  // The UTF-8 bytes of `text` in one write; an output error is dropped.
  void write_text(std::string_view text) { this->put(text); }

  bool showpageno() const { return showpageno_; }

 private:
  // Writes what belongs to the item itself; true for a figure or page, whose items come next.
  bool render_own(const LTItem& item) {
    return std::visit(
        [&](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, LTChar> || std::is_same_v<T, LTAnno>) {
            write_text(it.text);
          } else if constexpr (std::is_same_v<T, TextLineType>) {
            write_text(it.get_text());
          } else if constexpr (std::is_same_v<T, TextBoxType>) {
            write_text(it.get_text());
            write_text("\n");
          } else if constexpr (std::is_same_v<T, Owned<LTFigure>> ||
                               std::is_same_v<T, Owned<LTPage>>) {
            return true;
          }
          return false;
        },
        static_cast<const LTItem::variant&>(item));
  }

  bool showpageno_;
  std::string scratch_;  // one page's text from records
};

}  // namespace veltrin
