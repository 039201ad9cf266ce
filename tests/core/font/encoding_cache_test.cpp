// The document's cache of font encodings: one shared map per object number.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/font/encoding.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin {
namespace {

PDFDocument::Ptr small_document() {
  testing::PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  const std::string pdf = w.finish("/Root 1 0 R");
  auto doc = PDFDocument::new_with_cache(as_bytes(pdf), "", 16);
  EXPECT_TRUE(doc.has_value());
  return *doc;
}

// Builds a direct dictionary object from key and value pairs, for use as an /Encoding value.
PDFObject dict(std::vector<std::pair<std::string, PDFObject>> entries) {
  PDFDict d;
  for (auto& [k, v] : entries) d.emplace(k, std::move(v));
  return PDFObject::dict(std::move(d));
}

PDFObject array(std::vector<PDFObject> items) { return PDFObject::array(std::move(items)); }

std::string text_of(const EncodingMap& map, std::uint8_t code) {
  auto it = map.find(code);
  return it == map.end() ? "<none>" : it->second;
}

TEST(FontEncodingCache, EncodingObjects) {
  const auto doc = small_document();
  const EncodingMap standard = EncodingDB::get_encoding("StandardEncoding");
  const EncodingMap win = EncodingDB::get_encoding("WinAnsiEncoding");
  using O = PDFObject;

  // A name selects the built-in encoding of that name.
  auto name = doc->get_or_build_font_encoding(1, O::name("WinAnsiEncoding"));
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, win);

  // A dictionary with no BaseEncoding starts from StandardEncoding, and so does one whose
  // BaseEncoding is not a name, as the next case shows.
  auto empty_dict = doc->get_or_build_font_encoding(2, dict({}));
  ASSERT_TRUE(empty_dict);
  EXPECT_EQ(*empty_dict, standard);

  auto int_base = doc->get_or_build_font_encoding(3, dict({{"BaseEncoding", O::integer(3)}}));
  ASSERT_TRUE(int_base);
  EXPECT_EQ(*int_base, standard);

  // A Differences entry that is a dictionary rather than an array leaves the base encoding
  // unchanged.
  auto dict_diff = doc->get_or_build_font_encoding(
      4, dict({{"BaseEncoding", O::name("WinAnsiEncoding")}, {"Differences", dict({})}}));
  ASSERT_TRUE(dict_diff);
  EXPECT_EQ(*dict_diff, win);

  // A real is left out, so the names after it continue the run of the last integer code.
  auto diff = doc->get_or_build_font_encoding(
      5, dict({{"Differences",
                array({O::integer(65), O::name("x"), O::real(32.0), O::name("y"), O::integer(300),
                       O::name("z"), O::integer(-1), O::string("w"), O::ref(9, 0),
                       O::integer(255), O::name("a"), O::name("b")})}}));
  ASSERT_TRUE(diff);
  // Tracing the array: 65 starts the run with x; the real, the integers 300 and -1, the string and
  // the reference are all left out, so y and z take 66 and 67, and 255 restarts the run with a.
  EXPECT_EQ(text_of(*diff, 65), "x");
  EXPECT_EQ(text_of(*diff, 66), "y");
  EXPECT_EQ(text_of(*diff, 67), "z");
  // Codes the array never reaches keep the text of the base encoding.
  EXPECT_EQ(text_of(*diff, 68), "D");
  EXPECT_EQ(text_of(*diff, 32), " ");
  EXPECT_EQ(text_of(*diff, 255), "a");

  auto no_items = doc->get_or_build_font_encoding(6, dict({{"Differences", array({})}}));
  ASSERT_TRUE(no_items);
  EXPECT_EQ(*no_items, standard);

  for (const PDFObject& other : {O::null(), O::ref(7, 0), O::integer(1), O::string("x"),
                                 array({O::name("WinAnsiEncoding")})}) {
    // None of these objects builds an encoding; the size check below shows that no failure leaves
    // an entry under 100.
    EXPECT_EQ(doc->get_or_build_font_encoding(100, other), nullptr);
  }
  std::lock_guard lock(doc->font_encoding_cache().mutex);
  // Six successful builds give six entries, and the cache is read while its mutex is held.
  EXPECT_EQ(doc->font_encoding_cache().value.size(), 6u);
  EXPECT_FALSE(doc->font_encoding_cache().value.contains(100));
}

TEST(FontEncodingCache, OneSharedMapPerObjectNumber) {
  auto doc = small_document();
  auto first = doc->get_or_build_font_encoding(12, PDFObject::name("MacRomanEncoding"));
  auto again = doc->get_or_build_font_encoding(12, PDFObject::name("WinAnsiEncoding"));
  EXPECT_EQ(first, again);  // the same map, whatever the second object
  // 0xCA reads as a no-break space, the MacRoman text, which shows that the first build is the one
  // kept.
  EXPECT_EQ(text_of(*again, 0xCA), "\u00A0");

  // A miss with an unsupported object caches nothing; a later build then fills the slot.
  EXPECT_EQ(doc->get_or_build_font_encoding(13, PDFObject::null()), nullptr);
  auto later = doc->get_or_build_font_encoding(13, PDFObject::name("WinAnsiEncoding"));
  ASSERT_TRUE(later);
  // Once the slot is filled, even an unsupported object gets the cached map back.
  EXPECT_EQ(doc->get_or_build_font_encoding(13, PDFObject::null()), later);

  // Holders keep their maps after the document is gone.
  doc.reset();
  EXPECT_EQ(text_of(*first, 0x41), "A");
}

TEST(FontEncodingCache, SharedAcrossThreads) {
  const auto doc = small_document();
  const EncodingMap win = EncodingDB::get_encoding("WinAnsiEncoding");
  constexpr int kThreads = 8, kObjects = 40;
  std::vector<std::vector<std::shared_ptr<const EncodingMap>>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kObjects; ++i) {
          // Because 7 and 40 share no factor, (i * 7 + t) % 40 visits every object number once per
          // round, in a different order for each thread, so the threads race on the same slots.
          const auto objid = static_cast<std::uint32_t>((i * 7 + t) % kObjects);
          got[t].push_back(
              doc->get_or_build_font_encoding(objid, PDFObject::name("WinAnsiEncoding")));
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (const auto& maps : got) {
    for (const auto& map : maps) {
      ASSERT_TRUE(map);
      EXPECT_EQ(*map, win);
    }
  }
  // Once the races are over, every object number has one map that every later call returns.
  for (std::uint32_t objid = 0; objid < kObjects; ++objid) {
    // A null object can build nothing, so a non-null result here can only come from the cache.
    auto cached = doc->get_or_build_font_encoding(objid, PDFObject::null());
    EXPECT_EQ(doc->get_or_build_font_encoding(objid, PDFObject::null()), cached);
    ASSERT_TRUE(cached);
  }
}

}  // namespace
}  // namespace veltrin
