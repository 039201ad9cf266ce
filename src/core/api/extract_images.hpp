// Layout pages of a whole document with its images exported as files, on the calling thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/api/options.hpp"
#include "core/document/catalog.hpp"
#include "core/error/error.hpp"
#include "core/layout/container.hpp"
#include "core/limits.hpp"

namespace veltrin {

// Every selected page as an analysed LTPage, in page order, interpreted one after another on
// the calling thread; each image a page draws is written to `outdir` as it is met (numbered
// from 1 across the run; a failed export is skipped, the image stays in its page; the run
// writes and decodes at most `image_bytes` bytes, after which later exports are skipped too). The
// directory is created with its parents first (its Io error ends the call). The page tree is
// walked before any page is interpreted: a selected page that fails there fails the call. The
// password in the options is not used: the document is already open. An image drawn again is
// copied from its earlier file, as long as the run remembers it (`image_memo_entries`, see
// ImageWriter).
Result<std::vector<LTPage>> extract_pages_with_images_with_document(
    const PDFDocument::Ptr& doc, const ExtractOptions& options,
    const std::filesystem::path& outdir,
    std::uint64_t image_bytes = limits::kMaxImageExportBytes,
    std::size_t image_memo_entries = limits::kImageExportMemoEntries);

}  // namespace veltrin
