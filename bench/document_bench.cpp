// Opens a large generated document (thousands of objects in compressed object streams) and
// resolves every object, with the object cache on and off.
#include <chrono>
#include <cstdio>
#include <string>

#include "core/document/catalog.hpp"
#include "support/objstm_pdf.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  using namespace veltrin;
  testing::ObjStmPdfOptions options;
  options.objects = 50000;
  options.per_stream = 100;
  options.stream_every = 20;
  const std::string text = testing::make_objstm_pdf(options);
  std::printf("document: %zu bytes, %zu packed objects\n", text.size(), options.objects);

  // Each capacity runs three rounds, and each round opens the document anew, so one round's cache
  // does not carry over to the next.
  for (std::size_t capacity : {std::size_t(1024), std::size_t(0)}) {
    for (int round = 0; round < 3; ++round) {
      const auto open_start = Clock::now();
      auto doc = PDFDocument::new_with_cache(as_bytes(text), "", capacity);
      if (!doc) {
        std::fprintf(stderr, "open failed: %s\n", doc.error().message().c_str());
        return 1;
      }
      const double open_ms = ms_since(open_start);
      const auto resolve_start = Clock::now();
      std::size_t found = 0, stream_bytes = 0;
      for (std::uint32_t objid : (*doc)->get_objids()) {
        auto obj = (*doc)->getobj_shared(objid);
        // Ids that fail to resolve are skipped and left out of the found count.
        if (!obj) continue;
        ++found;
        if (const PDFStream* stream = (*obj)->stream_if()) {
          // A stream that fails to decode counts as zero bytes.
          stream_bytes += (*doc)->decode_stream(*stream).value_or(Bytes{}).size();
        }
      }
      std::printf("cache %4zu: open %7.2f ms, resolve %zu objects %8.2f ms (%zu decoded bytes)\n",
                  capacity, open_ms, found, ms_since(resolve_start), stream_bytes);
    }
  }
  return 0;
}
