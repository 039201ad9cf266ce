// Loading one large font: a page whose Font dictionary names one font (a 64 MB TrueType program
// once inflated) under 500 resource names, and a page drawing one form 10,000 times whose
// resources name that font; then a page drawing 10,000 times a form without resources of its
// own, under page resources of 500 font names and 1,000 images, which the form shares. Each file
// is opened and its text extracted with the caches on (an object cache of 1024 entries and the
// document's font cache) and off; a page reads the program once either way. Optionally writes
// the files into a directory given as the argument.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_timing.hpp"
#include "core/api/extract_text.hpp"
#include "core/api/options.hpp"
#include "core/document/catalog.hpp"
#include "support/font_load_pdf.hpp"

namespace {

using veltrin::PDFDocument;

constexpr std::size_t kProgramBytes = std::size_t{64} << 20;

// Best of `rounds` runs of opening the file and extracting its text.
void measure(const char* what, const std::string& bytes, int rounds) {
  for (const bool caching : {true, false}) {
    double best = 1e300;
    std::size_t chars = 0;
    for (int r = 0; r < rounds; ++r) {
      const double s = veltrin::bench::seconds([&] {
        auto doc = PDFDocument::new_with_cache(veltrin::as_bytes(bytes), "",
                                               veltrin::cache_capacity(caching));
        if (!doc) return;
        veltrin::ExtractOptions options;
        options.caching = caching;
        auto text = veltrin::extract_text_with_document(*doc, options);
        chars = text ? text->size() : 0;
      });
      best = std::min(best, s);
    }
    std::printf("%-34s %7zu bytes  caches %-3s %8.1f ms  %6zu bytes of text\n", what, bytes.size(),
                caching ? "on" : "off", best * 1000.0, chars);
  }
}

void save(const std::string& dir, const char* name, const std::string& bytes) {
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  using veltrin::testing::FontLoadPdfOptions;
  const std::string names = veltrin::testing::make_font_load_pdf(
      FontLoadPdfOptions{.names = 500, .program_padding = kProgramBytes});
  const std::string draws = veltrin::testing::make_font_load_pdf(
      FontLoadPdfOptions{.names = 1, .program_padding = kProgramBytes, .form_draws = 10'000});
  const std::string shared = veltrin::testing::make_font_load_pdf(
      FontLoadPdfOptions{.names = 500, .program_padding = kProgramBytes, .form_draws = 10'000,
                         .form_inherits_resources = true, .page_images = 1000});
  if (argc > 1) {
    save(argv[1], "one-font-500-names.pdf", names);
    save(argv[1], "one-form-10000-draws.pdf", draws);
    save(argv[1], "page-resources-10000-draws.pdf", shared);
  }
  measure("one font under 500 names", names, 3);
  measure("one form drawn 10,000 times", draws, 3);
  measure("page resources shared 10,000 times", shared, 3);
  return 0;
}
