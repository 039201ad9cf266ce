#include "core/api/extract_text.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "core/api/page_order.hpp"
#include "core/api/page_pool.hpp"
#include "core/api/process_page.hpp"
#include "core/api/utf8_check.hpp"
#include "core/converter/text.hpp"
#include "core/interp/resource_manager.hpp"

namespace veltrin {

Result<std::string> extract_text_with_document(const PDFDocument::Ptr& doc,
                                               const ExtractOptions& options) {
  const LAParams laparams = laparams_or_default(options);
  Result<PagePool> pool = PagePool::create(default_thread_count());
  if (!pool) return fail(std::move(pool.error()));
  Result<std::vector<std::pair<std::size_t, PDFPage>>> selected = select_pages(*doc, options);
  if (!selected) return fail(std::move(selected.error()));

  // Each page is written on the worker that analysed it, into its own buffer: the writer keeps
  // nothing from one page to the next, so the buffers joined in page order are what one
  // writer fed the pages in that order would give.
  std::vector<Bytes> texts(selected->size());
  std::vector<std::optional<PdfError>> failures(selected->size());
  const Result<void> done = pool->for_each_page(selected->size(), [&](PageArena& arena,
                                                                      std::size_t i) {
    const auto& [position, page] = (*selected)[i];
    PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(options.caching);
    // The page stays as records: the writer reads them as they are, and no layout item is made.
    PDFPageRecorder recorder(laparams, page_id_of(position), arena);
    Result<ArenaPage> records = process_page_arena(page, recorder, rsrcmgr, doc);
    if (!records) {
      failures[i] = std::move(records.error());
      return;
    }
    TextConverter<ByteBufferSink> converter(ByteBufferSink(texts[i]), "utf-8", 1, laparams,
                                            false);
    converter.receive_records(*records, arena, laparams);
  });
  if (!done) return fail(std::move(done.error()));
  for (std::optional<PdfError>& failure : failures) {
    if (failure) return fail(std::move(*failure));
  }

  std::size_t total = 0;
  for (const Bytes& text : texts) total += text.size();
  std::string out;
  out.reserve(total);
  // Each page's buffer goes as soon as it is copied: the whole text is not held twice over.
  for (Bytes& text : texts) {
    out.append(text.begin(), text.end());
    Bytes().swap(text);
  }
  if (std::optional<std::string> error = utf8_error(as_bytes(out))) {
    return fail(PdfError::decode(std::move(*error)));
  }
  return out;
}

}  // namespace veltrin
