// Every real-world PDF of the shared sample collection opens, resolves every object, decodes every
// stream and walks its pages without a crash (run it under the sanitizers too).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "core/document/page_iterator.hpp"

namespace veltrin {
namespace {

namespace fs = std::filesystem;

std::string password_for(const fs::path& path) {
  return path.filename() == "libreoffice-writer-password.pdf" ? "openpassword" : "";
}

TEST(Corpus, EveryFileOpensResolvesAndWalksItsPages) {
  const fs::path dir(VELTRIN_CORPUS_DIR);
  if (!fs::is_directory(dir)) GTEST_SKIP() << "the shared corpus is not beside the project";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".pdf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    auto map = MemoryMap::open(entry.path().string());
    ASSERT_TRUE(map.has_value());
    auto doc = PDFDocument::new_from_mmap_with_cache(*map, password_for(entry.path()), 1024);
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    for (std::uint32_t objid : (*doc)->get_objids()) {
      auto obj = (*doc)->getobj_shared(objid);
      if (!obj) continue;
      if (const PDFStream* stream = (*obj)->stream_if()) {
        (void)(*doc)->decode_stream_with_objid(*stream, objid, 0);
      }
    }
    std::size_t pages = 0;
    PageIterator it = (*doc)->create_pages();
    while (auto page = it.next()) {
      if (!*page) continue;
      ++pages;
      (void)PDFPage::get_contents(**page, **doc);
    }
    EXPECT_GT(pages, 0u);
    (void)(*doc)->get_page_labels();
  }
  EXPECT_GT(files, 20);
}

}  // namespace
}  // namespace veltrin
