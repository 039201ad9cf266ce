// Image export of whole documents: every page of every file interpreted and analysed on the
// calling thread, each image written to a fresh directory as it is met.
//
//   extract_images_bench [--threads N] [--repeat R] [--list] [--no-cache] [--out DIR] FILE...
//
// With N threads the files are shared out among them (one document per thread at a time; a
// document's own pages always run in order on one thread). Prints one JSON line: the best
// wall-clock seconds over R runs, files, pages, files written and bytes written, and the
// process's peak resident size. --list prints each file's exported names instead; --out keeps
// the files below DIR (one folder per thread and file) instead of a temporary directory.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.hpp"
#include "core/api/extract_images.hpp"
#include "core/api/options.hpp"
#include "core/document/catalog.hpp"
#include "core/document/pdf_bytes.hpp"

namespace {

namespace fs = std::filesystem;
using veltrin::ExtractOptions;
using veltrin::PDFDocument;

struct Totals {
  std::atomic<std::size_t> pages{0};
  std::atomic<std::size_t> files_written{0};
  std::atomic<std::uintmax_t> bytes_written{0};
  std::atomic<std::size_t> failures{0};
};

std::vector<fs::path> sorted_files(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

// One document into `outdir` (emptied first).
void export_one(const std::string& path, const fs::path& outdir, bool caching, bool list,
                Totals& totals) {
  std::error_code ec;
  fs::remove_all(outdir, ec);
  auto map = veltrin::MemoryMap::open(path);
  if (!map) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), map.error().message().c_str());
    ++totals.failures;
    return;
  }
  auto doc = PDFDocument::new_from_mmap_with_cache(*map, "", veltrin::cache_capacity(caching));
  if (!doc) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), doc.error().message().c_str());
    ++totals.failures;
    return;
  }
  ExtractOptions options;
  options.caching = caching;
  auto pages = veltrin::extract_pages_with_images_with_document(*doc, options, outdir);
  if (!pages) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), pages.error().message().c_str());
    ++totals.failures;
    return;
  }
  totals.pages += pages->size();
  if (list) std::printf("%s\n", fs::path(path).filename().c_str());
  for (const fs::path& file : sorted_files(outdir)) {
    ++totals.files_written;
    totals.bytes_written += fs::file_size(file, ec);
    if (list) std::printf("  %s %ju\n", file.filename().c_str(), fs::file_size(file, ec));
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = 1;
  int repeat = 1;
  bool list = false;
  bool caching = true;
  std::string keep;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--threads" && i + 1 < argc) {
      threads = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "--out" && i + 1 < argc) {
      keep = argv[++i];
    } else if (arg == "--no-cache") {
      caching = false;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--threads N] [--repeat R] [--list] [--no-cache] [--out DIR] "
                 "FILE...\n",
                 argv[0]);
    return 2;
  }
  const fs::path root = keep.empty() ? fs::temp_directory_path() /
                                           ("veltrin-images-" + std::to_string(getpid()))
                                     : fs::path(keep);

  double best = 1e300;
  Totals totals;
  for (int round = 0; round < repeat; ++round) {
    totals.pages = 0;
    totals.files_written = 0;
    totals.bytes_written = 0;
    std::atomic<std::size_t> next{0};
    const double seconds = veltrin::bench::seconds([&] {
      std::vector<std::thread> pool;
      for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
          for (std::size_t i = next++; i < files.size(); i = next++) {
            export_one(files[i], root / std::to_string(t) / std::to_string(i), caching,
                       list && threads == 1, totals);
          }
        });
      }
      for (std::thread& thread : pool) thread.join();
    });
    best = std::min(best, seconds);
  }
  std::error_code ec;
  if (keep.empty()) fs::remove_all(root, ec);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (!list) {
    std::printf(
        "{\"seconds\": %.6f, \"threads\": %u, \"files\": %zu, \"pages\": %zu, \"written\": %zu, "
        "\"bytes\": %ju, \"failures\": %zu, \"peak_rss_kb\": %ld}\n",
        best, threads, files.size(), totals.pages.load(), totals.files_written.load(),
        totals.bytes_written.load(), totals.failures.load(), usage.ru_maxrss);
  }
  return totals.failures.load() == 0 ? 0 : 1;
}
