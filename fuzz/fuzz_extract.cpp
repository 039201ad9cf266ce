// The whole text road on one input: open the bytes as a document, extract the text of its first
// pages (interpretation, fonts, layout analysis), then the tables of its first pages with the
// "lines" and the "text" strategies. Besides memory and undefined behaviour it checks that the
// object cache changes nothing: for one input in four the text is extracted again from a
// document opened without a cache and must be the same.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/api/extract_tables.hpp"
#include "core/api/extract_text.hpp"
#include "core/document/catalog.hpp"
#include "fuzz_target.hpp"

namespace {

using namespace veltrin;

std::uint64_t fnv1a(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

std::string text_of(const PDFDocument::Ptr& doc, const ExtractOptions& options) {
  auto text = extract_text_with_document(doc, options);
  return text ? *text : "error: " + text.error().message();
}

void tables_of(const PDFDocument::Ptr& doc, const ExtractOptions& options, bool text_strategy) {
  auto boxes = doc->page_mediaboxes();
  if (!boxes) return;
  table::TableSettings settings;
  settings.probe_policy = table::TableProbePolicy::Never;
  if (text_strategy) settings.vertical_strategy = settings.horizontal_strategy = "text";
  const std::size_t pages = std::min<std::size_t>(boxes->size(), 2);
  for (std::size_t i = 0; i < pages; ++i) {
    const Rect& m = (*boxes)[i];
    const table::PageGeometry geometry{table::BBox{0, 0, m.width(), m.height()}, m, 0.0, false};
    (void)extract_tables_for_page_indexed(doc, i, geometry, options, settings);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t h = fnv1a(data, size);
  const ByteView bytes(data, size);
  auto doc = PDFDocument::new_with_cache(bytes, "", 16);
  if (!doc) return 0;

  ExtractOptions options;
  options.maxpages = 3;
  auto params = LAParams::create(0.5, 2.0, 0.5, 0.1, 0.5, false, false);
  if (!params) return 0;
  switch (h % 3) {
    case 0: break;
    case 1: params->detect_vertical = true; params->boxes_flow = -0.5; break;
    default: params->boxes_flow.reset(); break;
  }
  options.laparams = *params;
  const std::string text = text_of(*doc, options);

  if ((h >> 8) % 4 == 0) {
    auto uncached = PDFDocument::new_with_cache(bytes, "", 0);
    FUZZ_CHECK(uncached.has_value());
    FUZZ_CHECK(text_of(*uncached, options) == text);
  }
  tables_of(*doc, options, (h >> 16) % 2 == 0);
  return 0;
}

std::vector<std::string> fuzz_seed_inputs() {
  return {std::string(
      "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
      "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
      "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]"
      "/Resources<</Font<</F1 4 0 R>>>>/Contents 5 0 R>>endobj\n"
      "4 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\n"
      "5 0 obj<</Length 88>>stream\n"
      "BT /F1 12 Tf 20 150 Td (Hello) Tj 0 -14 Td [(W) 120 (orld)] TJ ET\n"
      "0 0 m 100 0 l 100 50 l S 10 10 80 30 re S\n"
      "endstream endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n")};
}
