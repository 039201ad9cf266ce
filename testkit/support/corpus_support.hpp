// The shared corpus of real-world PDFs, for smoke tests: where it is, the password of its one
// encrypted file, and what a walk of a document's pages gives.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "core/document/page_index.hpp"
#include "core/document/page_iterator.hpp"

namespace veltrin::testing {

namespace fs = std::filesystem;

inline std::string corpus_password(const fs::path& path) {
  return path.filename() == "libreoffice-writer-password.pdf" ? "openpassword" : "";
}

// Every PDF of the sample collection, sorted; empty when the corpus is not beside the project.
inline std::vector<fs::path> corpus_files() {
  std::vector<fs::path> out;
  const fs::path dir(VELTRIN_CORPUS_DIR);
  if (!fs::is_directory(dir)) return out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".pdf") out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline fs::path corpus_book() { return fs::path(VELTRIN_BOOKS_DIR) / "source3.pdf"; }

// Whether the code runs under a sanitizer, which slows it several times over: the whole-book runs
// are left to the plain build there, the sample files still run.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

inline Result<PDFDocument::Ptr> open_corpus_file(const fs::path& path, std::size_t capacity) {
  auto map = MemoryMap::open(path.string());
  if (!map) return fail(std::move(map.error()));
  return PDFDocument::new_from_mmap_with_cache(*map, corpus_password(path), capacity);
}

// One page as a walk sees it: number, label, boxes and rotation, or the failure's message.
struct WalkedPage {
  std::uint32_t pageid = 0;
  std::optional<std::string> label;
  std::optional<Rect> mediabox, cropbox;
  std::int64_t rotate = 0;
  std::string error;
  bool operator==(const WalkedPage&) const = default;
};

inline WalkedPage walked(const Result<PDFPage>& page) {
  if (!page) return WalkedPage{0, std::nullopt, std::nullopt, std::nullopt, 0,
                               page.error().message()};
  return WalkedPage{page->pageid, page->label, page->mediabox, page->cropbox, page->rotate, ""};
}

inline std::vector<WalkedPage> walk_pages(const PDFDocument& doc) {
  std::vector<WalkedPage> out;
  PageIterator it = doc.create_pages();
  while (auto page = it.next()) out.push_back(walked(*page));
  return out;
}

}  // namespace veltrin::testing
