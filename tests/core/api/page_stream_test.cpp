// The page stream: page order whatever order the workers finish in, the selection, the first
// error ending the stream, a page no worker delivered, the claim window that keeps the workers
// close to the consumer, stopping on destruction, the header test of the bytes form and the
// page list over an open (also encrypted) document.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/api/page_stream.hpp"
#include "core/api/stream_hooks.hpp"
#include "stream_support.hpp"
#include "support/doc_builder.hpp"

namespace veltrin::testing {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Every page id the stream yields until its end, or "error: {message}" for an error.
std::vector<std::string> drain(PageStream& stream) {
  // Collects strings until next() returns nullopt, so a stream that never ends would hang the
  // test.
  std::vector<std::string> out;
  // next() returns nullopt at the end, a Result holding the page, or a Result holding the error.
  while (std::optional<Result<LTPage>> item = stream.next()) {
    // Page ids start at 1, so the page at position 0 reads as "1".
    out.push_back(*item ? std::to_string((*item)->pageid) : "error: " + item->error().message());
  }
  return out;
}

// Both ends are included, so ids(1, 3) gives "1", "2" and "3".
std::vector<std::string> ids(std::size_t first, std::size_t last) {
  std::vector<std::string> out;
  for (std::size_t id = first; id <= last; ++id) out.push_back(std::to_string(id));
  return out;
}

// Sets only the page numbers and keeps every other option at its default.
ExtractOptions pages(std::vector<std::size_t> numbers) {
  ExtractOptions options;
  options.page_numbers = std::move(numbers);
  return options;
}

TEST(PageStream, PagesComeInPageOrderWhateverOrderTheWorkersFinishIn) {
  const PDFDocument::Ptr doc = open_document(numbered_document(100));
  // The probe's pages_started counter is what the checks below read.
  StreamHooks hooks = probed(8);
  // A fixed seed makes the delays the same on every run; each page waits 0 to 2999 microseconds,
  // so workers finish out of page order.
  std::mt19937 random(33);
  std::vector<microseconds> delays;
  for (int i = 0; i < 100; ++i) delays.emplace_back(random() % 3000);
  // The delays are captured by value because the hook is called from the worker threads, indexed
  // by page position.
  hooks.page_delay = [delays](std::size_t index) { return delays[index]; };

  // The internal form takes the hooks; the public form used later takes none.
  Result<PageStream> stream = extract_pages_stream_from_doc_internal(doc, {}, hooks);
  ASSERT_TRUE(stream.has_value()) << stream.error().message();
  for (std::size_t i = 0; i < 100; ++i) {
    std::optional<Result<LTPage>> page = stream->next();
    ASSERT_TRUE(page && *page) << "page " << i;
    // A page from the stream must equal the same page extracted on its own, so running alongside
    // others changes nothing.
    EXPECT_EQ(**page, page_alone(doc, i)) << "page " << i;
  }
  // Asked again after the end, next() keeps returning nullopt.
  EXPECT_FALSE(stream->next().has_value());
  EXPECT_FALSE(stream->next().has_value());
  EXPECT_TRUE(threads_gone(hooks));
  // Exactly 100 starts for 100 pages: no page was started twice.
  EXPECT_EQ(hooks.probe->pages_started.load(), 100U);
}

TEST(PageStream, SelectionAndLimit) {
  const PDFDocument::Ptr doc = open_document(numbered_document(6));
  struct Case {
    ExtractOptions options;
    std::vector<std::string> expected;
  };
  ExtractOptions limited = pages({5, 1, 1, 99});
  limited.maxpages = 1;
  ExtractOptions first_two;
  first_two.maxpages = 2;
  const std::vector<Case> cases = {
      {pages({3, 0}), {"1", "4"}},
      {pages({5, 1, 1, 99}), {"2", "6"}},
      {limited, {"2"}},
      {first_two, {"1", "2"}},
      {ExtractOptions{}, ids(1, 6)},
      {pages({}), {}},
      {pages({6, 99}), {}},
  };
  for (const Case& c : cases) {
    Result<PageStream> stream = extract_pages_stream_from_doc(doc, c.options);
    ASSERT_TRUE(stream.has_value());
    EXPECT_EQ(drain(*stream), c.expected);
    EXPECT_FALSE(stream->next().has_value());
  }
}

TEST(PageStream, AFailingPageEndsTheStreamAfterThePagesBeforeIt) {
  // The expectations below show pages 5 and 9 failing: positions 0 to 4 come out as ids 1 to 5,
  // then position 5's error.
  const PDFDocument::Ptr doc = open_document(numbered_document(200, {5, 9}));
  for (std::size_t threads : {1, 8}) {
    StreamHooks hooks = probed(threads);
    Result<PageStream> stream = extract_pages_stream_from_doc_internal(doc, {}, hooks);
    ASSERT_TRUE(stream.has_value());
    std::vector<std::string> expected = ids(1, 5);
    expected.push_back("error: PDF syntax error: MediaBox missing");
    EXPECT_EQ(drain(*stream), expected);
    // After the error the stream is over for good, not just for one call.
    for (int again = 0; again < 3; ++again) EXPECT_FALSE(stream->next().has_value());
    // The error stops the workers: no page past the window of the five handed out is started.
    EXPECT_TRUE(threads_gone(hooks));
    // 55 is the five pages handed out plus the 50-page window.
    EXPECT_LE(hooks.probe->pages_started.load(), 55U);
  }
  const Result<std::vector<LTPage>> all = extract_pages_with_document(doc, {});
  ASSERT_FALSE(all.has_value());
  EXPECT_EQ(all.error().message(), "PDF syntax error: MediaBox missing");
  // Not selected, the broken pages do not matter.
  const Result<std::vector<LTPage>> some = extract_pages_with_document(doc, pages({0, 6, 199}));
  ASSERT_TRUE(some.has_value());
  ASSERT_EQ(some->size(), 3U);
  EXPECT_EQ((*some)[2], page_alone(doc, 199));
}

TEST(PageStream, APageNoWorkerDeliveredIsAnErrorNotAQuietEnd) {
  const PDFDocument::Ptr doc = open_document(numbered_document(120));
  for (std::size_t threads : {1, 4}) {
    StreamHooks hooks = probed(threads);
    // The worker ends at position 7 without delivering it; the stream yields ids 1 to 7 for
    // positions 0 to 6, then reports the gap.
    hooks.end_worker_at = [](std::size_t index) { return index == 7; };
    Result<PageStream> stream = extract_pages_stream_from_doc_internal(doc, {}, hooks);
    ASSERT_TRUE(stream.has_value());
    std::vector<std::string> expected = ids(1, 7);
    expected.push_back("error: decode error: page 7 was not processed");
    EXPECT_EQ(drain(*stream), expected);
    EXPECT_FALSE(stream->next().has_value());
    EXPECT_TRUE(threads_gone(hooks));
  }
  // The page list fails with it instead of returning the pages before the gap.
  StreamHooks hooks = probed(4);
  hooks.end_worker_at = [](std::size_t index) { return index == 60; };
  // value() unwraps the stream; collect_pages then reads it to its end or its first error.
  const Result<std::vector<LTPage>> all =
      collect_pages(extract_pages_stream_from_doc_internal(doc, {}, hooks).value());
  ASSERT_FALSE(all.has_value());
  EXPECT_EQ(all.error().message(), "decode error: page 60 was not processed");
  EXPECT_TRUE(threads_gone(hooks));
}

TEST(PageStream, WorkersStayWithinFiftyPagesOfTheConsumer) {
  const PDFDocument::Ptr doc = open_document(numbered_document(300));
  StreamHooks hooks = probed(4);
  // While page 0 is slow, the others may run ahead only as far as the window.
  auto started_while_first_was_slow = std::make_shared<std::atomic<std::size_t>>(0);
  // The delay hook is used as a probe: it holds page 0 back and records how many pages were
  // started meanwhile.
  hooks.page_delay = [probe = hooks.probe, started_while_first_was_slow](std::size_t index) {
    if (index == 0) {
      // eventually polls the condition for up to ten seconds.
      eventually([&] { return probe->pages_started.load() >= 50; }, milliseconds(10000));
      std::this_thread::sleep_for(milliseconds(30));  // time to run past the window, if it could
      started_while_first_was_slow->store(probe->pages_started.load());
    }
    return microseconds(0);
  };
  Result<PageStream> stream = extract_pages_stream_from_doc_internal(doc, {}, hooks);
  ASSERT_TRUE(stream.has_value());
  ASSERT_TRUE(stream->next().has_value());
  // Fifty starts, page 0 included, is the whole window; no worker got past it.
  EXPECT_EQ(started_while_first_was_slow->load(), 50U);

  // A consumer that stops reading holds the workers at the window.
  EXPECT_TRUE(eventually([&] { return hooks.probe->pages_started.load() == 51; },
                         milliseconds(10000)));
  std::this_thread::sleep_for(milliseconds(50));
  // The pause shows the count settles at 51 instead of creeping past the window.
  EXPECT_EQ(hooks.probe->pages_started.load(), 51U);
  // Ten more pages read move the window ten further, to 61 started.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(stream->next().has_value());
  EXPECT_TRUE(eventually([&] { return hooks.probe->pages_started.load() == 61; },
                         milliseconds(10000)));
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(hooks.probe->pages_started.load(), 61U);
}

TEST(PageStream, DestroyingTheStreamStopsEveryThread) {
  const PDFDocument::Ptr doc = open_document(numbered_document(300));
  StreamHooks hooks = probed(8);
  hooks.page_delay = [](std::size_t) { return milliseconds(2); };
  {
    // The stream lives only in this block, so its destructor runs at the closing brace.
    Result<PageStream> stream = extract_pages_stream_from_doc_internal(doc, {}, hooks);
    ASSERT_TRUE(stream.has_value());
    ASSERT_TRUE(stream->next().has_value());
  }
  EXPECT_TRUE(threads_gone(hooks));
  // One page read plus the 50-page window bounds the starts at 51.
  EXPECT_LE(hooks.probe->pages_started.load(), 51U);

  // Also when nothing was read yet, and with the workers waiting for the window.
  StreamHooks idle = probed(8);
  {
    Result<PageStream> stream = extract_pages_stream_from_doc_internal(doc, {}, idle);
    ASSERT_TRUE(stream.has_value());
    // The result of eventually is not checked; the stream is destroyed whether or not all 50 pages
    // have started.
    eventually([&] { return idle.probe->pages_started.load() == 50; }, milliseconds(10000));
  }
  EXPECT_TRUE(threads_gone(idle));
  // With nothing read the window never moved, so at most 50 started.
  EXPECT_LE(idle.probe->pages_started.load(), 50U);
}

TEST(PageStream, AMovedStreamKeepsItsPages) {
  const PDFDocument::Ptr doc = open_document(numbered_document(3));
  Result<PageStream> stream = extract_pages_stream_from_doc(doc, {});
  ASSERT_TRUE(stream.has_value());
  // The moved-from stream yields nothing, and every page goes to the new one.
  PageStream moved = std::move(*stream);
  EXPECT_FALSE(stream->next().has_value());
  EXPECT_EQ(drain(moved), ids(1, 3));
}

TEST(PageStream, CachesOffAndOneThreadGiveTheSamePages) {
  const std::string bytes = numbered_document(30);
  const PDFDocument::Ptr cached = open_document(bytes);
  const PDFDocument::Ptr uncached = open_document(bytes, 0);
  const Result<std::vector<LTPage>> all = extract_pages_with_document(cached, {});
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 30U);
  for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ((*all)[i], page_alone(cached, i));

  ExtractOptions no_caching;
  no_caching.caching = false;
  StreamHooks one = probed(1);
  // One worker, no font cache and an uncached document must still give exactly the list from the
  // cached default run.
  EXPECT_EQ(collect_pages(extract_pages_stream_from_doc_internal(uncached, no_caching, one)
                              .value()),
            all);
  EXPECT_EQ(extract_pages_with_document(uncached, no_caching), all);
}

TEST(PageStream, TheBytesFormChecksTheHeaderFirst) {
  const std::string good = numbered_document(2);
  struct Case {
    std::string name;
    std::string bytes;
  };
  // The header is checked before anything else: it must start at the very first byte, match its
  // case, and the input must be longer than seven bytes.
  const std::vector<Case> refused = {
      {"seven bytes", "%PDF-1."},
      {"empty", ""},
      {"blank before the header", " " + good},
      {"byte-order mark before the header", "\xEF\xBB\xBF" + good},
      {"no header", "hello, world"},
      {"lower case", "%pdf-1.4\n" + good.substr(9)},
  };
  for (const Case& c : refused) {
    const Result<PageStream> stream = extract_pages_stream(as_bytes(c.bytes));
    ASSERT_FALSE(stream.has_value()) << c.name;
    EXPECT_EQ(stream.error().message(), "PDF syntax error: Invalid PDF header") << c.name;
  }

  Result<PageStream> stream = extract_pages_stream(as_bytes(good));
  ASSERT_TRUE(stream.has_value());
  EXPECT_EQ(drain(*stream), ids(1, 2));
  // Eight bytes with the header pass the test; the document's own error follows.
  const Result<PageStream> broken = extract_pages_stream(as_bytes(std::string("%PDF-1.4")));
  ASSERT_FALSE(broken.has_value());
  EXPECT_NE(broken.error().message(), "PDF syntax error: Invalid PDF header");
}

Bytes read_fixture(const std::string& name) {
  // VELTRIN_SOURCE_DIR is supplied by the build; a missing file gives empty Bytes, which the
  // caller asserts against.
  std::ifstream in(std::string(VELTRIN_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(PageStream, AnEncryptedDocumentStreamsWithTheKeyItWasOpenedWith) {
  const Bytes bytes = read_fixture("encrypted/rc4-128-r3.pdf");
  ASSERT_FALSE(bytes.empty());
  // The document is opened with the password "user" and a cache capacity of 1024.
  const Result<PDFDocument::Ptr> doc = PDFDocument::new_with_cache(ByteView(bytes), "user", 1024);
  ASSERT_TRUE(doc.has_value()) << doc.error().message();
  ExtractOptions empty_password;
  ASSERT_EQ(empty_password.password, "");

  // The open document already carries its key, so the options' empty password does not stop the
  // stream.
  Result<PageStream> stream = extract_pages_stream_from_doc(*doc, empty_password);
  ASSERT_TRUE(stream.has_value());
  std::optional<Result<LTPage>> page = stream->next();
  ASSERT_TRUE(page && *page);
  EXPECT_EQ(**page, page_alone(*doc, 0));
  EXPECT_FALSE(stream->next().has_value());
  const Result<std::vector<LTPage>> all = extract_pages_with_document(*doc, empty_password);
  ASSERT_TRUE(all.has_value()) << all.error().message();
  EXPECT_EQ(*all, std::vector<LTPage>{page_alone(*doc, 0)});

  // The bytes form opens the document itself, with the options' password.
  const Result<PageStream> refused = extract_pages_stream(ByteView(bytes), empty_password);
  EXPECT_FALSE(refused.has_value());
  ExtractOptions with_password;
  with_password.password = "user";
  Result<PageStream> opened = extract_pages_stream(ByteView(bytes), with_password);
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  EXPECT_EQ(drain(*opened), ids(1, 1));
}

}  // namespace
}  // namespace veltrin::testing
