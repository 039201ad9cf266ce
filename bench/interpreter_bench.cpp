// Runs every page of the real book through the page interpreter over a device that only counts,
// with the resource manager caching fonts through the document and without, so the figures show
// what rebuilding fonts for every page and form costs.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_timing.hpp"
#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "core/document/page_index.hpp"
#include "core/interp/interpreter.hpp"

namespace {

using namespace veltrin;

struct CountingDevice : PDFDevice {
  std::size_t strings = 0, paths = 0, figures = 0;
  void render_string(PDFTextState&, std::span<const PDFTextSeqItem> seq, const PDFColorSpace&,
                     const PDFGraphicState&) {
    strings += seq.size();
  }
  void paint_path(const PDFGraphicState&, bool, bool, bool, std::span<const PathSegment>) {
    ++paths;
  }
  void begin_figure(std::string_view, const Rect&, const Matrix&) { ++figures; }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : std::string(VELTRIN_BOOKS_DIR) + "/source3.pdf";
  if (!std::filesystem::exists(path)) {
    std::fprintf(stderr, "no book at %s\n", path.c_str());
    return 0;
  }
  for (bool caching : {false, true, true}) {
    auto map = MemoryMap::open(path);
    if (!map) return 1;
    auto doc = PDFDocument::new_from_mmap_with_cache(*map, "", 1024);
    if (!doc) return 1;
    const std::size_t count = (*doc)->page_index().len();
    CountingDevice device;
    const double ms = bench::millis([&] {
      for (std::size_t i = 0; i < count; ++i) {
        auto page = PDFPage::get_page_by_index(**doc, i);
        if (!page) continue;
        PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(caching);
        PDFPageInterpreter<CountingDevice> interp(rsrcmgr, device);
        interp.process_page(*page, *doc);
      }
    });
    std::printf("%zu pages, font cache %s: %.1f ms (%.3f ms/page), %zu strings, %zu paths, "
                "%zu figures\n",
                count, caching ? "on " : "off", ms, ms / static_cast<double>(count),
                device.strings, device.paths, device.figures);
  }
  return 0;
}
