// The page writers over real documents: every file of the sample collection writes the same
// text, XML, HTML and hOCR with the caches on and off, and the 1,611-page book streams to files
// in every format without the output gathering in memory.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "core/api/page_order.hpp"
#include "core/api/process_page.hpp"
#include "core/converter/hocr.hpp"
#include "core/converter/html.hpp"
#include "core/converter/text.hpp"
#include "core/converter/xml.hpp"
#include "core/document/page_index.hpp"
#include "core/interp/resource_manager.hpp"
#include "support/corpus_support.hpp"
#include "support/file_sink.hpp"

namespace veltrin {
namespace {

// One writer of each kind, each over its own sink, fed the same pages.
template <OutputSink Sink>
struct AllWriters {
  TextConverter<Sink> text;
  XMLConverter<Sink> xml;
  HTMLConverter<Sink> html;
  HOCRConverter<Sink> hocr;

  AllWriters(Sink text_sink, Sink xml_sink, Sink html_sink, Sink hocr_sink)
      : text(std::move(text_sink), "utf-8", 1, std::nullopt, true),
        xml(std::move(xml_sink), "utf-8", 1, std::nullopt),
        html(std::move(html_sink), "utf-8", 1, std::nullopt),
        hocr(std::move(hocr_sink), "utf-8", 1, std::nullopt) {
    xml.set_stripcontrol(true);
  }
  void receive_layout(LTPage page) {
    xml.receive_layout(page);
    html.receive_layout(page);
    hocr.receive_layout(page);
    text.receive_layout(std::move(page));
  }
  void close() {
    text.flush();
    xml.close();
    html.close();
    hocr.close();
  }
};

// Every page analysed as the layout-page callers analyse it (groups kept), handed to `receive`.
template <typename Receive>
std::string for_each_page(const PDFDocument::Ptr& doc, bool caching, Receive&& receive) {
  const LAParams laparams = default_laparams();
  PageArena arena;
  for (std::size_t i = 0; i < doc->page_index().len(); ++i) {
    auto page = PDFPage::get_page_by_index(*doc, i);
    if (!page) return "page " + std::to_string(i) + ": " + page.error().message();
    arena.reset();
    PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(caching);
    PDFPageAggregator aggregator(laparams, page_id_of(i), arena);
    receive(process_page_taking_result(*page, aggregator, rsrcmgr, doc));
  }
  return "";
}

std::array<Bytes, 4> write_document(const PDFDocument::Ptr& doc, bool caching) {
  std::array<Bytes, 4> out;
  AllWriters<ByteBufferSink> writers{ByteBufferSink(out[0]), ByteBufferSink(out[1]),
                                     ByteBufferSink(out[2]), ByteBufferSink(out[3])};
  const std::string error =
      for_each_page(doc, caching, [&](LTPage page) { writers.receive_layout(std::move(page)); });
  EXPECT_EQ(error, "");
  writers.close();
  return out;
}

TEST(CorpusWriters, EveryFileWritesTheSameInEveryFormatWithTheCachesOff) {
  const auto files = testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the project";
  std::size_t xml_bytes = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    auto cached = testing::open_corpus_file(path, 1024);
    auto uncached = testing::open_corpus_file(path, 0);
    ASSERT_TRUE(cached.has_value() && uncached.has_value());
    const std::array<Bytes, 4> with_caches = write_document(*cached, true);
    const std::array<Bytes, 4> without = write_document(*uncached, false);
    for (std::size_t format = 0; format < 4; ++format) {
      EXPECT_TRUE(with_caches[format] == without[format]) << "format " << format;
    }
    xml_bytes += with_caches[1].size();
  }
  EXPECT_GT(xml_bytes, 1000000U);
}

// The largest amount of memory the process has held so far, in bytes.
std::uint64_t peak_rss() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

TEST(CorpusWriters, TheLongBookStreamsToFilesInEveryFormat) {
  const auto path = testing::corpus_book();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the book is not beside the project";
  if (testing::kSanitized) GTEST_SKIP() << "the plain build streams the whole book";
  auto doc = testing::open_corpus_file(path, 1024);
  ASSERT_TRUE(doc.has_value());
  std::array<std::unique_ptr<std::FILE, FileCloser>, 4> files;
  for (auto& file : files) {
    file.reset(std::tmpfile());
    ASSERT_NE(file, nullptr);
  }
  using testing::FileSink;
  AllWriters<FileSink> writers{FileSink(files[0].get()), FileSink(files[1].get()),
                               FileSink(files[2].get()), FileSink(files[3].get())};
  std::size_t pages = 0;
  const std::uint64_t baseline = peak_rss();
  const std::string error = for_each_page(*doc, true, [&](LTPage page) {
    writers.receive_layout(std::move(page));
    ++pages;
  });
  ASSERT_EQ(error, "");
  writers.close();
  EXPECT_EQ(pages, 1611u);

  const std::array<const FileSink*, 4> sinks = {&writers.text.outfp(), &writers.xml.outfp(),
                                                &writers.html.outfp(), &writers.hocr.outfp()};
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::ftell(files[i].get()), static_cast<long>(sinks[i]->written()));
    // No write carries more than a piece of one page.
    EXPECT_LT(sinks[i]->largest_write(), 1u << 20);
    total += sinks[i]->written();
  }
  const std::uint64_t growth = peak_rss() - baseline;
  std::printf("written: text %llu, xml %llu, html %llu, hocr %llu bytes; peak memory grew by %llu\n",
              static_cast<unsigned long long>(sinks[0]->written()),
              static_cast<unsigned long long>(sinks[1]->written()),
              static_cast<unsigned long long>(sinks[2]->written()),
              static_cast<unsigned long long>(sinks[3]->written()),
              static_cast<unsigned long long>(growth));
  EXPECT_GT(sinks[1]->written(), 100u << 20);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // What analysing the pages takes, far below what holding the output would. (A sanitizer
  // keeps freed memory aside for a while, so it is not measured there.)
  EXPECT_LT(growth, total / 10);
#endif
}

}  // namespace
}  // namespace veltrin
