// One document shared by eight threads that resolve objects, decode streams, fetch pages (by
// index, through the page cache and with iterators of their own) and read labels sees exactly
// what one thread sees, whatever the object cache's capacity. Run it under ThreadSanitizer and
// AddressSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/document/labels.hpp"
#include "support/corpus_support.hpp"
#include "support/object_seen.hpp"
#include "support/objstm_pdf.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin {
namespace {

using testing::look_up;
using testing::ObjectSeen;

// A failed fetch is turned into a WalkedPage too, so a thread must reproduce the same error, not
// just the same pages.
testing::WalkedPage page_at(const PDFDocument& doc, std::size_t index) {
  auto page = doc.get_page_cached(index);
  if (!page) return testing::walked(fail(page.error()));
  return testing::walked(**page);
}

// At most limit labels are taken. A failure to get the labels becomes one "error: ..." line, so it
// is compared like any result.
std::vector<std::string> labels_of(const PDFDocument& doc, std::size_t limit) {
  std::vector<std::string> out;
  auto labels = doc.get_page_labels();
  if (!labels) return {"error: " + labels.error().message()};
  while (out.size() < limit) {
    auto label = labels->next();
    if (!label) break;
    out.push_back(*label);
  }
  return out;
}

// One thread's view of a document. objects is parallel to objids, pages is fetched by index, and
// walked comes from an iterator.
struct Reference {
  std::vector<std::uint32_t> objids;
  std::vector<ObjectSeen> objects;
  std::vector<testing::WalkedPage> pages;  // by index
  std::vector<testing::WalkedPage> walked;
  std::vector<std::string> labels;
};

// Fills every part of the Reference in turn from a single thread, on a document the threads never
// touch.
Reference single_threaded(const PDFDocument& doc) {
  Reference ref;
  ref.objids = doc.get_objids();
  for (std::uint32_t objid : ref.objids) ref.objects.push_back(look_up(doc, objid));
  for (std::size_t i = 0; i < doc.page_index().len(); ++i) ref.pages.push_back(page_at(doc, i));
  ref.walked = testing::walk_pages(doc);
  ref.labels = labels_of(doc, ref.pages.size());
  return ref;
}

// Each thread does its share of everything, in its own random order, and checks each result.
void check_threads(const std::function<Result<PDFDocument::Ptr>(std::size_t)>& open,
                   const std::string& name) {
  // Capacities 0 (no cache), 1 (constant eviction), 8 and 1024.
  for (std::size_t capacity : {std::size_t(0), std::size_t(1), std::size_t(8), std::size_t(1024)}) {
    SCOPED_TRACE(name + ", cache capacity " + std::to_string(capacity));
    // The reference comes from its own document, so the shared one starts with a cold cache.
    auto reference_doc = open(capacity);
    ASSERT_TRUE(reference_doc.has_value()) << reference_doc.error().message();
    const Reference expected = single_threaded(**reference_doc);
    auto shared = open(capacity);
    ASSERT_TRUE(shared.has_value());
    const PDFDocument& doc = **shared;
    constexpr int kThreads = 8;
    // At most this many objects and pages per thread, so the sanitizer runs stay short.
    constexpr std::size_t kShare = 250;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        // Seeds differ per thread but repeat across runs; thread 2, for example, uses 2 * 7919 + 1
        // = 15839.
        std::mt19937 rng(static_cast<unsigned>(t) * 7919u + 1u);
        std::vector<std::size_t> objects(expected.objids.size());
        for (std::size_t i = 0; i < objects.size(); ++i) objects[i] = i;
        std::shuffle(objects.begin(), objects.end(), rng);
        // Shuffling before truncating gives each thread a different random subset of at most
        // kShare objects.
        objects.resize(std::min(objects.size(), kShare));
        std::vector<std::size_t> pages(expected.pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = i;
        std::shuffle(pages.begin(), pages.end(), rng);
        pages.resize(std::min(pages.size(), kShare));
        // Each thread writes only its own slot, so no lock is needed. The loop stops at a thread's
        // first failure.
        std::string& failure = failures[t];
        for (std::size_t k = 0; k < std::max(objects.size(), pages.size()) && failure.empty();
             ++k) {
          if (k < objects.size()) {
            const std::size_t i = objects[k];
            if (!(look_up(doc, expected.objids[i]) == expected.objects[i])) {
              failure = "object " + std::to_string(expected.objids[i]);
            }
          }
          if (k < pages.size() && !(page_at(doc, pages[k]) == expected.pages[pages[k]])) {
            failure = "page " + std::to_string(pages[k]);
          }
          // Whole walks run at k = 0, 64, 128 and so on, on even threads only. Labels are read at
          // k = 32, 96 and so on, on every thread.
          if (k % 64 == 0 && t % 2 == 0 && testing::walk_pages(doc) != expected.walked) {
            failure = "walk";
          }
          if (k % 64 == 32 && labels_of(doc, expected.pages.size()) != expected.labels) {
            failure = "labels";
          }
        }
      });
    }
    // failures is read only after every thread has joined.
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
  }
}

// A book with many pages, labels and small content streams, plus packed objects.
std::string generated_book() {
  // Page p is object 100 + 2p, and its content stream is 101 + 2p.
  testing::PdfWriter w;
  constexpr int kPages = 300;
  std::string kids;
  for (int p = 0; p < kPages; ++p) kids += std::to_string(100 + 2 * p) + " 0 R ";
  // Pages 0 to 9 are labelled in lowercase roman numerals. From page 10 the labels are decimal
  // with the prefix "p-".
  w.object(1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >> 10 << /S /D "
              "/P (p-) >>] >> >>");
  w.object(2, "<< /Type /Pages /Count " + std::to_string(kPages) + " /Kids [" + kids +
                  "] /MediaBox [0 0 500 700] >>");
  for (int p = 0; p < kPages; ++p) {
    w.object(100 + 2 * p, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(101 + 2 * p) +
                              " 0 R /Rotate " + std::to_string(90 * (p % 4)) + " >>");
    w.stream(101 + 2 * p, "", "BT (page " + std::to_string(p) + ") Tj ET");
  }
  return w.finish("/Root 1 0 R");
}

TEST(SharedDocument, GeneratedFilesSeenByEightThreads) {
  const std::string book = generated_book();
  check_threads(
      [&](std::size_t capacity) {
        return PDFDocument::new_with_cache(as_bytes(book), "", capacity);
      },
      "generated book");
  // 1500 objects at 50 per stream gives 30 object streams.
  testing::ObjStmPdfOptions options;
  options.objects = 1500;
  options.per_stream = 50;
  options.unlisted_every = 9;  // found only through the object-stream index
  const std::string packed = testing::make_objstm_pdf(options);
  check_threads(
      [&](std::size_t capacity) {
        return PDFDocument::new_with_cache(as_bytes(packed), "", capacity);
      },
      "object streams");
}

// Each file goes through all four capacities, each with a fresh reference and shared document.
TEST(SharedDocument, CorpusFilesSeenByEightThreads) {
  const auto files = testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the project";
  for (const auto& path : files) {
    check_threads([&](std::size_t capacity) { return testing::open_corpus_file(path, capacity); },
                  path.filename().string());
  }
}

}  // namespace
}  // namespace veltrin
