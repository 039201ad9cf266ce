// The page stream on a generated 1,000-page document and the 1,611-page book.
//
// Speed: pages per second of the stream consumed at full speed, of extract_pages_with_document
// (the list of every page), and, for reference, of the same page work mapped over the
// whole-document thread pool into a list. Best of three, a fresh document each round.
//
// Memory: the peak resident set of a consumer that reads the stream slowly (2 ms a page) and
// lets each page go, against one that collects the whole list; the slow reader's resident set
// is also shown along the way. Each memory run is a child process of its own, so that no run
// inherits another's peak.
//
// page_stream_bench                 every run
// page_stream_bench DOC MODE        one run: DOC generated|book, MODE speed|slow|collect
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_files.hpp"
#include "bench_timing.hpp"
#include "core/api/options.hpp"
#include "core/api/page_order.hpp"
#include "core/api/page_pool.hpp"
#include "core/api/page_stream.hpp"
#include "core/api/process_page.hpp"
#include "core/document/catalog.hpp"
#include "core/document/page_index.hpp"
#include "core/interp/resource_manager.hpp"
#include "text_document.hpp"

extern char** environ;

namespace {

using veltrin::ExtractOptions;
using veltrin::LTPage;
using veltrin::PDFDocument;

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double status_mib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key) + 1)) / 1024.0;
  }
  return 0;
}

std::optional<std::string> document_bytes(const std::string& which) {
  if (which == "generated") return veltrin::bench::text_document(1000);
  return veltrin::bench::read_file(std::string(VELTRIN_BOOKS_DIR) + "/source3.pdf");
}

PDFDocument::Ptr open(const std::string& bytes) {
  auto doc = PDFDocument::new_with_cache(veltrin::as_bytes(bytes), "", 1024);
  if (!doc) {
    std::fprintf(stderr, "open failed: %s\n", doc.error().message().c_str());
    std::exit(1);
  }
  (void)(*doc)->page_index();
  return *doc;
}

// Seconds the reader of the last full-speed run spent letting its pages go.
double g_letting_go = 0;

// Pages the stream gave, read as fast as they come and let go.
std::size_t drain_stream(const PDFDocument::Ptr& doc) {
  auto stream = veltrin::extract_pages_stream_from_doc(doc, ExtractOptions{});
  std::size_t pages = 0;
  g_letting_go = 0;
  while (auto page = stream->next()) {
    pages += page->has_value() ? 1 : 0;
    g_letting_go += veltrin::bench::seconds([&] { page.reset(); });
  }
  return pages;
}

std::size_t pool_map(const PDFDocument::Ptr& doc) {
  const veltrin::LAParams laparams = veltrin::default_laparams();
  auto pool = veltrin::PagePool::create(veltrin::default_thread_count());
  const std::size_t count = doc->page_index().len();
  std::vector<std::optional<LTPage>> pages(count);
  (void)pool->for_each_page(count, [&](veltrin::PageArena& arena, std::size_t i) {
    auto page = veltrin::PDFPage::get_page_by_index(*doc, i);
    if (!page) return;
    auto rsrcmgr = veltrin::PDFResourceManager::with_caching(true);
    veltrin::PDFPageAggregator aggregator(laparams, veltrin::page_id_of(i), arena);
    pages[i] = veltrin::process_page_taking_result(*page, aggregator, rsrcmgr, doc);
  });
  std::size_t done = 0;
  for (const auto& page : pages) done += page ? 1 : 0;
  return done;
}

void speed(const std::string& name, const std::string& bytes) {
  struct Way {
    const char* what;
    std::size_t (*run)(const PDFDocument::Ptr&);
    double best = 1e300;
    std::size_t pages = 0;
  };
  Way ways[] = {
      {"stream, read at full speed", drain_stream},
      {"extract_pages_with_document",
       [](const PDFDocument::Ptr& doc) {
         return veltrin::extract_pages_with_document(doc, ExtractOptions{})->size();
       }},
      {"thread-pool map into a list", pool_map},
  };
  for (int round = 0; round < 3; ++round) {
    for (Way& way : ways) {
      const PDFDocument::Ptr doc = open(bytes);
      const double s = veltrin::bench::seconds([&] { way.pages = way.run(doc); });
      way.best = std::min(way.best, s);
    }
  }
  for (const Way& way : ways) {
    std::printf("%-10s %-30s %5zu pages %8.1f ms %8.1f pages/s\n", name.c_str(), way.what,
                way.pages, way.best * 1000.0, static_cast<double>(way.pages) / way.best);
  }
  std::printf("%-10s stream / list: %.3f of the list's pages per second; the stream's reader "
              "spent %.1f ms of its last run letting pages go\n",
              name.c_str(), ways[1].best / ways[0].best, g_letting_go * 1000.0);
}

void slow(const std::string& name, const std::string& bytes) {
  const PDFDocument::Ptr doc = open(bytes);
  const double before = status_mib("VmRSS:");
  auto stream = veltrin::extract_pages_stream_from_doc(doc, ExtractOptions{});
  const std::size_t total = doc->page_index().len();
  std::size_t pages = 0;
  std::string along;
  while (auto page = stream->next()) {
    ++pages;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (pages % (total / 5) == 0) {
      along += " " + std::to_string(static_cast<int>(status_mib("VmRSS:")));
    }
  }
  std::printf("%-10s slow reader   %5zu pages: resident %6.1f MiB before, peak %6.1f MiB; "
              "along the way (MiB):%s\n",
              name.c_str(), pages, before, status_mib("VmHWM:"), along.c_str());
}

void collect(const std::string& name, const std::string& bytes) {
  const PDFDocument::Ptr doc = open(bytes);
  const double before = status_mib("VmRSS:");
  auto pages = veltrin::extract_pages_with_document(doc, ExtractOptions{});
  std::printf("%-10s whole list    %5zu pages: resident %6.1f MiB before, peak %6.1f MiB\n",
              name.c_str(), pages ? pages->size() : 0, before, status_mib("VmHWM:"));
}

int run_one(const std::string& which, const std::string& mode) {
  const std::optional<std::string> bytes = document_bytes(which);
  if (!bytes) {
    std::printf("%s not found\n", which.c_str());
    return 0;
  }
  if (mode == "speed") speed(which, *bytes);
  if (mode == "slow") slow(which, *bytes);
  if (mode == "collect") collect(which, *bytes);
  return 0;
}

void spawn_self(const char* which, const char* mode) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return;
  self.resize(static_cast<std::size_t>(n));
  char* argv[] = {self.data(), const_cast<char*>(which), const_cast<char*>(mode), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) return;
  int status = 0;
  waitpid(pid, &status, 0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) return run_one(argv[1], argv[2]);
  std::printf("threads available: %zu\n", veltrin::default_thread_count());
  std::fflush(stdout);
  for (const char* which : {"generated", "book"}) {
    for (const char* mode : {"speed", "slow", "collect"}) spawn_self(which, mode);
  }
  return 0;
}
