// Many threads resolving the objects of one shared document see what one thread sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "doc_test_support.hpp"
#include "support/object_seen.hpp"
#include "support/objstm_pdf.hpp"

namespace veltrin {
namespace {

using testing::look_up;
using Seen = testing::ObjectSeen;

// Each lookup is kept as an ObjectSeen whose ok flag, object and decoded data are compared. The
// expected values come from one thread over its own document opened with the same capacity, so
// whatever cache state one thread builds must not change what another thread gets.
TEST(Concurrency, EightThreadsSeeWhatOneThreadSees) {
  testing::ObjStmPdfOptions options;
  options.objects = 600;
  options.per_stream = 40;
  options.unlisted_every = 7;  // these are found through the object-stream index
  const std::string text = testing::make_objstm_pdf(options);

  // The capacities cover no cache, a cache much smaller than the 600 objects so that threads
  // contend for its entries, and a large one.
  for (std::size_t capacity : {std::size_t(0), std::size_t(16), std::size_t(1024)}) {
    auto reference_doc = testing::open_text(text, capacity);
    ASSERT_TRUE(reference_doc.has_value());
    std::vector<std::uint32_t> objids;
    // The ids run to 799, past the 600 objects requested, so ids beyond those are compared as
    // well, whatever their lookup gives.
    for (std::uint32_t n = 1; n < 800; ++n) objids.push_back(n);
    std::vector<Seen> expected;
    for (std::uint32_t n : objids) expected.push_back(look_up(**reference_doc, n));
    // The vector is indexed from zero, so these are objects 21 and 7; the checks make sure the
    // reference pass really resolved objects before any thread runs.
    ASSERT_TRUE(expected[20].ok);
    ASSERT_TRUE(expected[6].ok);  // object 7: only in the index

    // This is a second document rather than reference_doc, so the threads start from caches the
    // reference pass has not filled.
    auto shared = testing::open_text(text, capacity);
    ASSERT_TRUE(shared.has_value());
    const PDFDocument& doc = **shared;
    constexpr int kThreads = 8;
    std::vector<std::vector<Seen>> results(kThreads, std::vector<Seen>(objids.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        std::vector<std::size_t> order(objids.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Each thread's generator is seeded with its own index, so every thread walks the objects
        // in a different but repeatable order.
        std::shuffle(order.begin(), order.end(), std::mt19937(t));
        // Each thread writes only its own row, sized before any thread starts, so the results need
        // no lock; they are read only after every join.
        for (std::size_t i : order) results[t][i] = look_up(doc, objids[i]);
      });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
      for (std::size_t i = 0; i < objids.size(); ++i) {
        ASSERT_EQ(results[t][i].ok, expected[i].ok) << capacity << " " << objids[i];
        ASSERT_TRUE(results[t][i].object == expected[i].object) << objids[i];
        ASSERT_TRUE(results[t][i].decoded == expected[i].decoded) << objids[i];
      }
    }
  }
}

}  // namespace
}  // namespace veltrin
