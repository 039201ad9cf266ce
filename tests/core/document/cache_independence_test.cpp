// What a lookup gives never depends on what the caches hold or on what was looked up before:
// documents full of references that loop through stream lengths, object streams and filters
// give, for every object, what a lookup in a fresh document without a cache gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "doc_test_support.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin {
namespace {

constexpr std::uint32_t kPlain = 14;   // objects 1..kPlain sit in the file
constexpr std::uint32_t kPacked = 10;  // kPlain+1.. sit only in object streams

std::string ref(std::uint32_t n) { return std::to_string(n) + " 0 R"; }

// A small document whose objects refer to one another at random.
std::string random_document(std::mt19937& rng) {
  auto any = [&] { return 1 + static_cast<std::uint32_t>(rng() % (kPlain + kPacked)); };
  auto small_value = [&]() -> std::string {
    switch (rng() % 4) {
      case 0: return std::to_string(rng() % 40);
      case 1: return ref(any());
      case 2: return "<< /A " + ref(any()) + " /N " + std::to_string(rng() % 9) + " >>";
      default: return "/FlateDecode";
    }
  };
  testing::PdfWriter w("%PDF-1.5\n");
  std::uint32_t next_packed = kPlain + 1;
  for (std::uint32_t n = 1; n <= kPlain; ++n) {
    const std::string data(3 + rng() % 30, 'd');
    switch (rng() % 5) {
      case 0:
      case 1:
        w.object(n, small_value());
        break;
      case 2: {
        // The declared length is a reference, right or wrong.
        w.raw(std::to_string(n) + " 0 obj\n<< /Length " + ref(any()) + " >>\nstream\n" + data +
              "\nendstream\nendobj\n");
        break;
      }
      case 3:
        w.stream(n, "/Filter " + ref(any()) + " /DecodeParms " + ref(any()), data);
        break;
      default: {
        std::vector<std::pair<std::uint32_t, std::string>> packed;
        for (int k = 0; k < 3 && next_packed <= kPlain + kPacked; ++k) {
          packed.emplace_back(next_packed++, small_value());
        }
        if (packed.empty()) packed.emplace_back(any(), small_value());
        const auto objstm = testing::objstm_data(packed);
        w.stream(n,
                 "/Type /ObjStm /N " + std::to_string(packed.size()) + " /First " +
                     std::to_string(objstm.first) + (rng() % 2 ? " /Filter " + ref(any()) : ""),
                 objstm.data);
      }
    }
  }
  return w.finish("/Root " + ref(1));
}

// One object's lookup, and the decoded data when it is a stream, as text.
std::string look_up(const PDFDocument& doc, std::uint32_t objid) {
  auto obj = doc.getobj_shared(objid);
  if (!obj) return "error: " + obj.error().message();
  std::string out = (*obj)->type_name();
  if (const PDFStream* s = (*obj)->stream_if()) {
    out += " raw " + testing::bytes_text(s->get_rawdata());
    auto decoded = doc.decode_stream(*s);
    out += decoded ? " decoded " + testing::bytes_text(*decoded) : " fails";
  }
  // Objects compare through operator==; keep a handle on the whole value as well.
  return out + (**obj == PDFObject() ? "" : " value");
}

TEST(CacheIndependence, LoopingReferencesGiveTheSameObjectsWhateverWasLookedUpBefore) {
  std::mt19937 rng(2026);
  for (int round = 0; round < 150; ++round) {
    const std::string text = random_document(rng);
    const std::uint32_t count = kPlain + kPacked;
    // The reference: each object looked up first thing in a fresh document without a cache.
    std::vector<std::string> expected_text;
    std::vector<std::optional<PDFObject>> expected;
    for (std::uint32_t n = 1; n <= count; ++n) {
      auto doc = testing::open_text(text, 0);
      ASSERT_TRUE(doc.has_value());
      expected_text.push_back(look_up(**doc, n));
      auto obj = (*doc)->getobj(n);
      expected.push_back(obj ? std::optional(*obj) : std::nullopt);
    }
    for (std::size_t capacity : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(1024)}) {
      auto doc = testing::open_text(text, capacity);
      ASSERT_TRUE(doc.has_value());
      std::vector<std::uint32_t> order;
      for (int pass = 0; pass < 3; ++pass) {
        for (std::uint32_t n = 1; n <= count; ++n) order.push_back(n);
      }
      std::shuffle(order.begin(), order.end(), rng);
      for (std::uint32_t n : order) {
        ASSERT_EQ(look_up(**doc, n), expected_text[n - 1])
            << "round " << round << ", capacity " << capacity << ", object " << n << "\n"
            << text;
        auto obj = (*doc)->getobj(n);
        ASSERT_EQ(obj.has_value(), expected[n - 1].has_value());
        if (obj) {
          ASSERT_TRUE(*obj == *expected[n - 1]) << "object " << n;
        }
      }
    }
  }
}

}  // namespace
}  // namespace veltrin
