// Throughput of the content-stream parser: a generated page content of typical operators split
// over several streams, the content streams of the corpus documents, and hostile shapes (broken
// strings, whitespace runs, deep nesting) that the parser's recovery must keep linear.
// Usage: content_parser_bench [megabytes [corpus directory]]   (default 50, the shared corpus)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/document/page.hpp"
#include "core/document/page_iterator.hpp"
#include "core/document/pdf_bytes.hpp"
#include "core/interp/content_parser.hpp"

namespace {

using namespace veltrin;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Counts tokens until next_with_pos returns nothing; the segment vector is taken by value and
// moved into the parser.
std::size_t parse(std::vector<SharedBytes> segments) {
  PDFContentParser parser(std::move(segments));
  std::size_t tokens = 0;
  while (parser.next_with_pos()) ++tokens;
  return tokens;
}

void report(const char* what, std::size_t bytes, std::size_t tokens, double seconds) {
  std::printf("%-28s %10.2f MB %10zu tokens %8.3f s %8.1f MB/s\n", what, bytes / 1048576.0,
              tokens, seconds, bytes / 1048576.0 / seconds);
}

// Appends whole pieces until the length reaches `bytes`, so the result can overshoot by less than
// one piece; the reserve covers that overshoot.
std::string repeat(const std::string& piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

// All content streams are read first and only parsing is timed; files that fail to open and pages
// that come back as errors are skipped.
void corpus(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::printf("corpus: %s not found\n", dir.c_str());
    return;
  }
  std::vector<std::vector<SharedBytes>> pages;
  std::size_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".pdf") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto doc = PDFDocument::new_with_cache(as_bytes(data), "", 1024);
    if (!doc) continue;
    PageIterator it = PDFPage::create_pages(**doc);
    while (auto page = it.next()) {
      if (!*page) continue;
      std::vector<SharedBytes> segments;
      for (auto& content : PDFPage::get_contents(**page, **doc)) {
        // Counted before the content is moved into the segment list.
        bytes += content.size();
        segments.emplace_back(std::move(content));
      }
      pages.push_back(std::move(segments));
    }
  }
  const auto t0 = Clock::now();
  std::size_t tokens = 0;
  for (auto& segments : pages) tokens += parse(segments);
  report("corpus pages", bytes, tokens, seconds_since(t0));
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 50.0;
  const auto target = static_cast<std::size_t>(megabytes * 1048576);

  const std::string page = repeat(
      "BT /F1 12 Tf 72 720 Td (Hello \\(world\\)) Tj [(A) -120.5 (B) 30 <4142>] TJ 0 -14 TD ET\n"
      "q 1 0 0 1 0.5 0 cm 0 0 m 100 100 l 50 50 100 200 300 400 c h S Q /P <</MCID 3>> BDC EMC\n",
      target);
  std::vector<SharedBytes> segments;
  for (std::size_t i = 0; i < 4; ++i) {
    // The page is cut at quarter byte offsets with no regard to token edges, for example 0-25,
    // 25-50, 50-75 and 75-100 for 100 bytes, so a token can start in one segment and end in the
    // next.
    const std::size_t from = page.size() * i / 4, to = page.size() * (i + 1) / 4;
    const std::string_view part = std::string_view(page).substr(from, to - from);
    segments.push_back(SharedBytes::copy_of(as_bytes(part)));
  }
  auto t0 = Clock::now();
  std::size_t tokens = parse(segments);
  report("generated page content", page.size(), tokens, seconds_since(t0));

  corpus(argc > 2 ? argv[2] : VELTRIN_CORPUS_DIR);

  const std::size_t mb = 1048576;
  struct Shape {
    const char* what;
    std::string content;
  };
  // Each shape is a single segment; most end in an unclosed string or array, which recovery has to
  // handle without going quadratic.
  const Shape shapes[] = {
      {"1 MB of (", std::string(mb, '(')},
      {"1 MB of space, then (", std::string(mb, ' ') + "("},
      {"100,000 nested [", std::string(100000, '[')},
      {"comment lines, then (", repeat("%a\n", mb) + "("},
      {"(a repeated", repeat("(a", mb)},
      {"((a) repeated", repeat("((a)", mb)},
  };
  for (const auto& shape : shapes) {
    t0 = Clock::now();
    tokens = parse({SharedBytes::copy_of(as_bytes(shape.content))});
    report(shape.what, shape.content.size(), tokens, seconds_since(t0));
  }
  std::string noise(10 * mb, '\0');
  // A xorshift generator with a fixed seed, so each run parses the same noise; every byte is the
  // low 8 bits of the state.
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  for (auto& c : noise) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    c = static_cast<char>(s);
  }
  t0 = Clock::now();
  tokens = parse({SharedBytes::copy_of(as_bytes(noise))});
  report("10 MB of random bytes", noise.size(), tokens, seconds_since(t0));
  return 0;
}
