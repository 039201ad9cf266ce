/*
 * Lays out the selected pages one after another on the calling thread, and every page's aggregator
 * shares one image writer, so exported files are numbered and budgeted across the whole run. The
 * writer is created first, so an output directory failure ends the call before the page tree is
 * walked.
 */
#include "core/api/extract_images.hpp"

#include <utility>

#include "core/api/page_order.hpp"
#include "core/api/process_page.hpp"
#include "core/image/shared_writer.hpp"
#include "core/interp/resource_manager.hpp"

namespace veltrin {

Result<std::vector<LTPage>> extract_pages_with_images_with_document(
    const PDFDocument::Ptr& doc, const ExtractOptions& options,
    const std::filesystem::path& outdir, std::uint64_t image_bytes,
    std::size_t image_memo_entries) {
  Result<ImageWriter> created = ImageWriter::create(outdir, image_bytes, image_memo_entries);
  if (!created) return fail(std::move(created.error()));
  const SharedImageWriter writer(std::move(*created));

  PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(options.caching);
  const LAParams laparams = laparams_or_default(options);
  PageArena arena;

  Result<std::vector<std::pair<std::size_t, PDFPage>>> selected = select_pages(*doc, options);
  if (!selected) return fail(std::move(selected.error()));

  std::vector<LTPage> pages;
  pages.reserve(selected->size());
  for (const auto& [position, page] : *selected) {
    // A single arena serves every page in turn, so it is reset before each one.
    arena.reset();
    PDFPageAggregator aggregator(laparams, page_id_of(position), writer, arena);
    pages.push_back(process_page_taking_result(page, aggregator, rsrcmgr, doc));
  }
  return pages;
}

}  // namespace veltrin
