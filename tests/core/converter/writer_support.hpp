// Small layout pages built by hand for the writer tests, and a sink that records each write.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/converter/output_sink.hpp"
#include "core/layout/types.hpp"

namespace veltrin::testing {

inline LTChar glyph_at(std::string_view text, const Rect& box, std::string_view font = "F1",
                       double size = 10.0) {
  return LTCharBuilder(box, text, font, size).build();
}

inline LTTextLineHorizontal line_at(const Rect& box, std::vector<TextLineElement> elements) {
  LTTextLineHorizontal line(0.1);
  line.set_bbox(box.x0, box.y0, box.x1, box.y1);
  for (auto& element : elements) line.add_element(std::move(element));
  return line;
}

inline TextBoxType hbox(std::vector<LTTextLineHorizontal> lines, std::int32_t index = 0) {
  LTTextBoxHorizontal box;
  for (auto& line : lines) box.add(std::move(line));
  box.index = index;
  return TextBoxType(std::move(box));
}

inline LTPage page_of(std::int32_t pageid, const Rect& bbox, std::vector<LTItem> items,
                      double rotate = 0.0) {
  LTPage page(pageid, bbox, rotate);
  for (auto& item : items) page.add(std::move(item));
  return page;
}

inline std::string text_of(const Bytes& out) { return std::string(out.begin(), out.end()); }

// A writer over a byte buffer, and what it wrote since its header.
template <template <typename> class Writer>
struct Captured {
  Bytes out;
  Writer<ByteBufferSink> converter;

  // `make` builds the writer over the sink it is given.
  template <typename Make>
  explicit Captured(Make make) : converter(make(ByteBufferSink(out))) {
    out.clear();
  }
  std::string take() {
    std::string s = text_of(out);
    out.clear();
    return s;
  }
};

// Keeps every write apart, so a test can see how output was cut into writes.
struct RecordingSink {
  std::vector<std::string>* writes;
  Result<void> write_all(ByteView bytes) {
    writes->emplace_back(bytes.begin(), bytes.end());
    return {};
  }
  Result<void> flush() { return {}; }
};

}  // namespace veltrin::testing
