// The page writers on the 117-page book of the corpus: text, XML, HTML and hOCR.
//
// Writers alone: the pages are analysed once (groups kept, as the layout-page callers get them);
// each writer then writes copies of them into a byte buffer, and its time is set against the
// text writer's, per page and per output byte. End to end: parsing, analysis and writing on one
// thread, set against `pdftotext -bbox-layout` (a black box, run as a program) on the same file.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "bench_timing.hpp"
#include "core/api/options.hpp"
#include "core/api/page_order.hpp"
#include "core/api/process_page.hpp"
#include "core/converter/hocr.hpp"
#include "core/converter/html.hpp"
#include "core/converter/text.hpp"
#include "core/converter/xml.hpp"
#include "core/document/catalog.hpp"
#include "core/document/page_index.hpp"
#include "core/interp/resource_manager.hpp"

extern char** environ;

namespace {

using namespace veltrin;

enum class Format { Text, Xml, Html, Hocr };
constexpr Format kFormats[] = {Format::Text, Format::Xml, Format::Html, Format::Hocr};
const char* name_of(Format f) {
  switch (f) {
    case Format::Text: return "text";
    case Format::Xml: return "xml";
    case Format::Html: return "html";
    case Format::Hocr: return "hocr";
  }
  return "";
}

// Feeds the pages to one writer of the format; `Pages` yields LTPage values.
template <typename Pages>
void write_all(Format format, Bytes& out, Pages&& pages) {
  ByteBufferSink sink(out);
  switch (format) {
    case Format::Text: {
      TextConverter<ByteBufferSink> w(sink, "utf-8", 1, std::nullopt, false);
      pages([&](LTPage p) { w.receive_layout(std::move(p)); });
      break;
    }
    case Format::Xml: {
      XMLConverter<ByteBufferSink> w(sink, "utf-8", 1, std::nullopt);
      pages([&](LTPage p) { w.receive_layout(std::move(p)); });
      w.close();
      break;
    }
    case Format::Html: {
      HTMLConverter<ByteBufferSink> w(sink, "utf-8", 1, std::nullopt);
      pages([&](LTPage p) { w.receive_layout(std::move(p)); });
      w.close();
      break;
    }
    case Format::Hocr: {
      HOCRConverter<ByteBufferSink> w(sink, "utf-8", 1, std::nullopt);
      pages([&](LTPage p) { w.receive_layout(std::move(p)); });
      w.close();
      break;
    }
  }
}

// Every page of the document analysed in turn on this thread, handed to `receive`.
template <typename Receive>
void analyse(const PDFDocument::Ptr& doc, Receive&& receive) {
  const LAParams laparams = default_laparams();
  PageArena arena;
  for (std::size_t i = 0; i < doc->page_index().len(); ++i) {
    auto page = PDFPage::get_page_by_index(*doc, i);
    if (!page) continue;
    arena.reset();
    PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(true);
    PDFPageAggregator aggregator(laparams, page_id_of(i), arena);
    receive(process_page_taking_result(*page, aggregator, rsrcmgr, doc));
  }
}

std::size_t count_chars(const std::vector<LTPage>& pages) {
  std::size_t n = 0;
  const auto in_line = [&](const TextLineCommon& line) {
    for (const auto& e : line.elements) n += std::holds_alternative<LTChar>(e) ? 1 : 0;
  };
  for (const LTPage& page : pages) {
    const LTItem root{Owned<LTPage>(page)};
    walk_items(
        root,
        [&](const LTItem& item) {
          if (std::holds_alternative<LTChar>(item)) ++n;
          if (const auto* line = std::get_if<TextLineType>(&item)) in_line(line->common());
          if (const auto* box = std::get_if<TextBoxType>(&item)) {
            std::visit([&](const auto& b) { for (const auto& l : b.lines) in_line(l); },
                       static_cast<const TextBoxType::variant&>(*box));
          }
          return std::holds_alternative<Owned<LTFigure>>(item) ||
                 std::holds_alternative<Owned<LTPage>>(item);
        },
        [](const LTItem&) {});
  }
  return n;
}

// Wall time of `pdftotext -q -bbox-layout file /dev/null`; negative when it cannot be run.
double time_pdftotext(const std::string& path) {
  const char* argv[] = {"pdftotext", "-q", "-bbox-layout", path.c_str(), "/dev/null", nullptr};
  int status = 0;
  const double s = bench::seconds([&] {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "pdftotext", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      status = -1;
      return;
    }
    waitpid(pid, &status, 0);
  });
  return status == 0 ? s : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1]
                                    : std::string(VELTRIN_CORPUS_DIR) + "/GeoTopo-komprimiert.pdf";
  const auto bytes = bench::read_file(path);
  if (!bytes) {
    std::printf("%s not found\n", path.c_str());
    return 0;
  }
  const auto open = [&] { return PDFDocument::new_with_cache(as_bytes(*bytes), "", 1024); };
  auto doc = open();
  if (!doc) {
    std::printf("open failed: %s\n", doc.error().message().c_str());
    return 1;
  }
  std::vector<LTPage> pages;
  analyse(*doc, [&](LTPage p) { pages.push_back(std::move(p)); });
  const std::size_t chars = count_chars(pages);
  std::printf("%s: %zu pages, %zu characters\n\n", path.c_str(), pages.size(), chars);

  // A format named after the file: only that writer, many times over, for a profiler.
  if (argc > 2) {
    for (const Format format : kFormats) {
      if (std::string(argv[2]) != name_of(format)) continue;
      Bytes out;
      for (int r = 0; r < 50; ++r) {
        std::vector<LTPage> copies = pages;
        out.clear();
        write_all(format, out, [&](auto&& receive) {
          for (LTPage& p : copies) receive(std::move(p));
        });
      }
      std::printf("%s: %zu bytes\n", name_of(format), out.size());
    }
    return 0;
  }

  // Rounds interleave the formats, so that a busy spell of the machine hits them alike.
  constexpr int kRounds = 15;
  std::printf("writers alone (best of %d, pages already analysed)\n", kRounds);
  std::printf("%-5s %12s %10s %10s %12s %10s %10s\n", "", "bytes", "ms", "ns/char", "ns/out byte",
              "x text", "x text/B");
  std::array<double, 4> best;
  best.fill(1e300);
  std::array<Bytes, 4> outs;
  for (int r = 0; r < kRounds; ++r) {
    for (std::size_t f = 0; f < 4; ++f) {
      std::vector<LTPage> copies = pages;  // the writers consume their pages
      Bytes& out = outs[f];
      const std::size_t capacity = out.capacity();
      out.clear();
      out.reserve(capacity);
      best[f] = std::min(best[f], bench::millis([&] {
        write_all(kFormats[f], out, [&](auto&& receive) {
          for (LTPage& p : copies) receive(std::move(p));
        });
      }));
    }
  }
  const auto per_byte = [&](std::size_t f) {
    return best[f] * 1e6 / static_cast<double>(std::max<std::size_t>(outs[f].size(), 1));
  };
  for (std::size_t f = 0; f < 4; ++f) {
    std::printf("%-5s %12zu %10.2f %10.1f %12.2f %10.2f %10.2f\n", name_of(kFormats[f]),
                outs[f].size(), best[f],
                best[f] * 1e6 / static_cast<double>(std::max<std::size_t>(chars, 1)), per_byte(f),
                best[f] / best[0], per_byte(f) / per_byte(0));
  }

  std::printf("\nend to end on one thread: parse, analyse, write (best of 3)\n");
  for (const Format format : kFormats) {
    double best = 1e300;
    for (int r = 0; r < 3; ++r) {
      auto fresh = open();
      Bytes out;
      best = std::min(best, bench::millis([&] {
        write_all(format, out, [&](auto&& receive) { analyse(*fresh, receive); });
      }));
    }
    std::printf("%-5s %10.1f ms\n", name_of(format), best);
  }
  double peer = 1e300;
  for (int r = 0; r < 3; ++r) {
    const double s = time_pdftotext(path);
    if (s < 0) {
      peer = -1;
      break;
    }
    peer = std::min(peer, s * 1000.0);
  }
  if (peer < 0) {
    std::printf("pdftotext -bbox-layout: not available\n");
  } else {
    std::printf("pdftotext -bbox-layout %10.1f ms (whole process)\n", peer);
  }
  return 0;
}
