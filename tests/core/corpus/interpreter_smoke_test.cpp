// Every page of the sample collection runs through the interpreter without a crash (run it under
// the sanitizers too), and what the device receives does not depend on the font cache or the
// object cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/font/cid_font.hpp"
#include "core/interp/interpreter.hpp"
#include "interp/recording_device.hpp"
#include "support/corpus_support.hpp"

namespace veltrin {
namespace {

// A page's device calls, each shown string with the text its font gives for it.
std::vector<std::string> run_page(const PDFDocument::Ptr& doc, const PDFPage& page,
                                  bool caching) {
  PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(caching);
  testing::RecordingDevice device;
  PDFPageInterpreter<testing::RecordingDevice> interp(rsrcmgr, device);
  interp.process_page(page, doc);
  std::vector<std::string> record = std::move(device.calls);
  for (const auto& s : device.strings) {
    std::string text = s.textstate.fontname.value_or("-") + ":";
    const PDFCIDFont* font = s.textstate.font.get();
    for (const auto& item : s.seq) {
      const Bytes* bytes = item.bytes_if();
      if (bytes == nullptr || font == nullptr) continue;
      for (std::uint32_t cid : font->decode(*bytes)) {
        text += font->to_unichr(cid).value_or("?");
        text += "/" + std::to_string(font->char_width(cid));
      }
    }
    record.push_back(std::move(text));
  }
  return record;
}

TEST(CorpusInterpreter, EveryPageRunsTheSameWithAndWithoutCaches) {
  const auto files = testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the project";
  std::size_t pages = 0, strings = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    auto cached = testing::open_corpus_file(path, 1024);
    auto uncached = testing::open_corpus_file(path, 0);
    ASSERT_TRUE(cached.has_value() && uncached.has_value());
    PageIterator it = (*cached)->create_pages();
    while (auto page = it.next()) {
      if (!*page) continue;
      SCOPED_TRACE((*page)->pageid);
      const auto with_caches = run_page(*cached, **page, true);
      ++pages;
      for (const auto& line : with_caches) strings += line.starts_with("render_string");
      ASSERT_GE(with_caches.size(), 3u);
      EXPECT_TRUE(with_caches.front().starts_with("begin_page"));
      EXPECT_TRUE(with_caches == run_page(*uncached, **page, false));
    }
  }
  EXPECT_GT(pages, 150u);
  EXPECT_GT(strings, 1000u);
}

}  // namespace
}  // namespace veltrin
