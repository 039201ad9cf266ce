// Object lookup: references, circular references, stream data ranges, object streams, caches.
#include <gtest/gtest.h>

#include <string>

#include "core/document/lru_cache.hpp"
#include "core/parser/parser.hpp"
#include "doc_test_support.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin {
namespace {

using testing::PdfWriter;
using testing::open_text;

// Opens the text with an object cache of `cache` entries (1024 unless given) and expects success.
// It also expects `all_xrefs_are_fallback()` to be false, so every lookup below goes through the
// written cross-reference data.
PDFDocument::Ptr open_ok(const std::string& text, std::size_t cache = 1024) {
  auto doc = open_text(text, cache);
  EXPECT_TRUE(doc.has_value()) << doc.error().message();
  EXPECT_FALSE((*doc)->all_xrefs_are_fallback());
  return *doc;
}

// Number 0 and a number past every written object both come back as a "not found" error naming the
// number, and that error carries code 0.
TEST(Getobj, MissingObjects) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog >>");
  auto doc = open_ok(w.finish("/Root 1 0 R"));
  EXPECT_EQ(doc->getobj(0).error().message(), "PDF object not found: 0");
  EXPECT_EQ(doc->getobj(99).error().message(), "PDF object not found: 99");
  EXPECT_EQ(doc->getobj(0).error().code(), 0u);
}

// Objects 2→3→4 form a chain that ends in a string. Objects 5→6→7→5 form a three-object cycle and
// object 8 names itself. The tests expect both cycles to be reported against the number that
// `resolve` started from.
TEST(Resolve, ChainsAndLoops) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog >>");
  w.object(2, "3 0 R");
  w.object(3, "4 0 R");
  w.object(4, "(end of chain)");
  w.object(5, "6 0 R");
  w.object(6, "7 0 R");
  w.object(7, "5 0 R");
  w.object(8, "8 0 R");
  auto doc = open_ok(w.finish("/Root 1 0 R"));
  EXPECT_EQ(doc->resolve(PDFObject::ref(2, 0)).value(), PDFObject::string("end of chain"));
  // A value that is not a reference is returned unchanged by `resolve`.
  EXPECT_EQ(doc->resolve(PDFObject::integer(7)).value(), PDFObject::integer(7));
  EXPECT_EQ(doc->getobj(2).value(), PDFObject::ref(3, 0));  // getobj does not follow references
  EXPECT_EQ(doc->resolve(PDFObject::ref(5, 0)).error().message(),
            "PDF syntax error: circular reference detected for obj 5");
  EXPECT_EQ(doc->resolve(PDFObject::ref(8, 0)).error().message(),
            "PDF syntax error: circular reference detected for obj 8");
  EXPECT_EQ(doc->resolve(PDFObject::ref(9, 0)).error().message(), "PDF object not found: 9");
}

// Object 2 holds the integer 5 so that case 10 can take its length indirectly. The other cases
// cover a /Length that counts trailing whitespace, no /Length at all, and zero, oversized,
// self-referring, negative and non-integer lengths. The expected data shows that all of these end
// at the searched "endstream", with trailing whitespace dropped. Streams typed /XRef or /ObjStm
// also ignore their /Length. Case 21 has no "endstream", so its /Length of 3 is what ends the
// data.
TEST(StreamData, LengthChoices) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog >>");
  w.object(2, "5");
  struct Case {
    std::uint32_t num;
    std::string dict;
    std::string after_keyword;  // data and the end of the stream, as written
    std::string expected;
  };
  const Case cases[] = {
      {10, "/Length 2 0 R", "\nabcdefgh\nendstream", "abcde"},     // indirect length
      {11, "/Length 5", "\r\nab \n\nendstream", "ab \n\n"},        // Length covers the spaces
      {12, "", "\nab \n\nendstream", "ab"},                         // searched: spaces dropped
      {13, "/Length 0", "\nxyz\nendstream", "xyz"},
      {14, "/Length 100000", "\nxyz\nendstream", "xyz"},          // past the file
      {15, "/Length 15 0 R", "\nown\nendstream", "own"},          // its own stream: a loop
      {16, "/Length -3", "\rcr only\nendstream", "cr only"},
      {17, "/Length 4", " space\nendstream", " spa"},             // a space is data
      {18, "/Length (4)", "\nabcdef\nendstream", "abcdef"},
      {19, "/Type /XRef /Length 2", "\nwhole\nendstream", "whole"},  // ignored for XRef
      {20, "/Type /ObjStm /Length 2", "\nwhole\nendstream", "whole"},
      {21, "/Length 3", "\nabcdef", "abc"},
  };
  // Each case's stream keyword is followed byte for byte by `after_keyword`, so the line end that
  // follows "stream" (LF, CRLF, CR or a space) is part of what is being tested.
  for (const auto& c : cases) {
    w.object(c.num, "<< " + c.dict + " >>\nstream" + c.after_keyword);
  }
  // This object has neither "endstream" nor "endobj". It is opened on its own, with only a header
  // in front of it and no cross-reference data.
  const std::string tail_stream = "23 0 obj\n<< >>\nstream\nto the end";
  auto doc = open_ok(w.finish("/Root 1 0 R"));
  for (const auto& c : cases) {
    auto obj = doc->getobj(c.num);
    ASSERT_TRUE(obj.has_value()) << c.num << ": " << obj.error().message();
    ASSERT_TRUE(obj->is_stream()) << c.num;
    EXPECT_EQ(testing::bytes_text(obj->stream_if()->rawdata), c.expected) << c.num;
  }
  // This uses `open_text` rather than `open_ok` because the file has no xref at all. The expected
  // data shows that the stream's data runs to the end of the file.
  auto unterminated = open_text("%PDF-1.4\n" + tail_stream);
  ASSERT_TRUE(unterminated.has_value());
  EXPECT_EQ(testing::bytes_text((*unterminated)->getobj(23)->stream_if()->rawdata), "to the end");
}

TEST(ParseObjectAt, Errors) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog >>");
  w.raw("2 0 xyz\n");
  w.raw("3 0 obj\n<< /A >>\nendobj\n");
  auto doc = open_ok(w.finish("/Root 1 0 R"));
  // The file length is the first offset that lies outside the data, so it must be rejected
  // together with the file size.
  const std::size_t len = doc->data().len();
  EXPECT_EQ(doc->parse_object_at(len, false).error().message(),
            "PDF syntax error: object offset " + std::to_string(len) + " exceeds file size " +
                std::to_string(len));
  const std::size_t two = w.bytes().find("2 0 xyz");
  // After "2 0" the message quotes the ten bytes that stand where "obj" was expected, which here
  // run on into the next object's header.
  EXPECT_EQ(doc->parse_object_at(two, false).error().message(),
            "PDF syntax error: expected 'obj' at offset " + std::to_string(two) +
                ", got xyz\n3 0 ob");
  // One byte in, the parse reads 0 as the object number and then finds "xyz" where a generation
  // number must be.
  EXPECT_EQ(doc->parse_object_at(two + 1, false).error().message(),
            "PDF syntax error: expected number");
  // The header of object 3 is valid, but its dictionary has a key with no value, so parsing fails.
  EXPECT_FALSE(doc->parse_object_at(w.bytes().find("3 0 obj"), false).has_value());
}

// A document whose objects 10 to 12 live in object stream 5, named by an xref stream.
std::string objstm_document(const std::string& objstm_dict_extra, const std::string& data,
                            int first) {
  // Object 5 is the object stream, with the caller's extra keys and /First. No trailer follows:
  // the xref stream object 9 carries /Root, and startxref names its offset.
  PdfWriter w("%PDF-1.5\n");
  w.object(1, "<< /Type /Catalog >>");
  w.stream(5, "/Type /ObjStm " + objstm_dict_extra + " /First " + std::to_string(first), data);
  // Rows are (type, field 2, field 3) with widths of 1, 4 and 2 bytes. Type 1 rows give the
  // offsets of objects 1 and 5, and type 2 rows place objects 10, 11 and 12 at indexes 0, 1 and 2
  // of stream 5. The /Index pairs [1 1 5 1 10 3] map these five rows to objects 1, 5, 10, 11 and
  // 12.
  const std::string rows = testing::xref_rows(
      {{1, w.offset_of(1), 0}, {1, w.offset_of(5), 0}, {2, 5, 0}, {2, 5, 1}, {2, 5, 2}},
      {1, 4, 2});
  w.stream(9, "/Type /XRef /W [1 4 2] /Size 13 /Index [1 1 5 1 10 3] /Root 1 0 R", rows);
  return w.bytes() + "startxref\n" + std::to_string(w.offset_of(9)) + "\n%%EOF\n";
}

TEST(ObjectStream, ObjectsByPosition) {
  // `objstm_data` returns the packed bytes and `first`, the offset at which the objects begin
  // after the header pairs.
  const auto objstm = testing::objstm_data({{10, "(ten)"}, {11, "[11 0 R /x]"}, {12, "12"}});
  auto doc = open_ok(objstm_document("/N 3", objstm.data, int(objstm.first)));
  EXPECT_EQ(doc->getobj(10).value(), PDFObject::string("ten"));
  EXPECT_EQ(doc->getobj(11).value(),
            PDFObject::array({PDFObject::ref(11, 0), PDFObject::name("x")}));
  EXPECT_EQ(doc->getobj(12).value(), PDFObject::integer(12));
  // The second argument is a position inside the stream, so index 3 is one past the last object
  // when /N is 3.
  EXPECT_EQ(doc->parse_object_from_stream(5, 3).error().message(),
            "PDF syntax error: index 3 >= N 3");
  // Object 1 is the catalog dictionary, so asking for it as an object stream is a type error.
  EXPECT_EQ(doc->parse_object_from_stream(1, 0).error().message(),
            "type error: expected stream, got dict");
}

// Each case breaks a single part of stream 5: /N, /First, the header's offsets, or their types.
// Worked case: "10 0 11 99 (ten)" is 16 bytes, and /First 11 plus offset 99 gives 110, which lies
// past the data.
TEST(ObjectStream, DamagedStreamsFailWithTheirReason) {
  const auto good = testing::objstm_data({{10, "(ten)"}, {11, "(eleven)"}});
  const int first = int(good.first);
  struct Case {
    std::string dict;
    std::string data;
    int first;
    std::string message;
  };
  const Case cases[] = {
      {"", good.data, first, "PDF syntax error: missing N in ObjStm"},
      {"/N (2)", good.data, first, "type error: expected int, got string"},
      {"/N -1", good.data, first, "PDF syntax error: invalid N in ObjStm: -1"},
      {"/N 2", good.data, 100000, "PDF syntax error: First 100000 exceeds ObjStm data length " +
                                      std::to_string(good.data.size())},
      {"/N 100000", good.data, first, "PDF syntax error: N 100000 exceeds ObjStm data length " +
                                          std::to_string(good.data.size())},
      {"/N 2", "10 0 11 -5 (ten)", 11, "PDF syntax error: negative ObjStm object offset: -5"},
      {"/N 2", "10 0 11 /x (ten)", 11, "type error: expected int, got name"},
      {"/N 2", "10 0 11 99 (ten)", 11,
       "PDF syntax error: ObjStm object offset 110 exceeds data length 16"},
  };
  for (const auto& c : cases) {
    // Each case builds its own document so that no object-stream state is carried from one case to
    // the next.
    auto doc = open_ok(objstm_document(c.dict, c.data, c.first));
    EXPECT_EQ(doc->parse_object_from_stream(5, 1).error().message(), c.message) << c.dict;
    // Behind getobj every such failure is a missing object.
    EXPECT_EQ(doc->getobj(11).error().message(), "PDF object not found: 11") << c.dict;
  }
  // First given as a negative number in the dictionary.
  auto doc = open_ok(objstm_document("/N 2", good.data, -4));
  // Index 0 fails as well, so a negative /First is rejected before any header pair is read.
  EXPECT_EQ(doc->parse_object_from_stream(5, 0).error().message(),
            "PDF syntax error: invalid First in ObjStm: -4");
}

TEST(ObjectStream, ObjectMissingFromTheSectionsIsFoundThroughTheIndex) {
  const auto objstm =
      testing::objstm_data({{10, "(ten)"}, {11, "(eleven)"}, {12, "(twelve)"}, {40, "(forty)"}});
  // Object 40 sits at position 3 of stream 5, but the xref /Index names only objects 10 to 12.
  // Finding it shows that getobj falls back to an index built from the headers of object streams.
  // Object 41 appears in neither place.
  auto doc = open_ok(objstm_document("/N 4", objstm.data, int(objstm.first)));
  EXPECT_EQ(doc->getobj(40).value(), PDFObject::string("forty"));
  EXPECT_EQ(doc->getobj(41).error().message(), "PDF object not found: 41");
}

TEST(ObjectStream, AStreamInsideItselfIsALoop) {
  // Object 5 claims to be stored in object stream 5.
  PdfWriter w("%PDF-1.5\n");
  w.object(1, "<< /Type /Catalog >>");
  const auto objstm = testing::objstm_data({{5, "(me)"}});
  w.stream(6, "/Type /ObjStm /N 1 /First " + std::to_string(objstm.first), objstm.data);
  // With /Index [1 1 5 2] the rows map to objects 1, 5 and 6. The row for object 5 is type 2 and
  // names stream 5 itself at index 0.
  const std::string rows = testing::xref_rows(
      {{1, w.offset_of(1), 0}, {2, 5, 0}, {1, w.offset_of(6), 0}}, {1, 4, 2});
  w.stream(9, "/Type /XRef /W [1 4 2] /Size 10 /Index [1 1 5 2] /Root 1 0 R", rows);
  // The file ends without "%%EOF"; the startxref number alone is enough to open it.
  auto doc = open_ok(w.bytes() + "startxref\n" + std::to_string(w.offset_of(9)) + "\n");
  // The section's entry loops; the index then finds object 5 in object stream 6.
  EXPECT_EQ(doc->getobj(5).value(), PDFObject::string("me"));
}

TEST(ObjectStream, IndexBuildDoesNotReenterItself) {
  // Every object stream names its filter by a reference to a missing object: decoding each one
  // during the index build misses again, which must not start another build.
  PdfWriter w("%PDF-1.5\n");
  w.object(1, "<< /Type /Catalog >>");
  for (std::uint32_t k = 0; k < 40; ++k) {
    const auto objstm = testing::objstm_data({{100 + k, "(packed)"}});
    // Stream 10+k packs object 100+k, and its /Filter names object 500+k, which is never written.
    w.stream(10 + k, "/Type /ObjStm /N 1 /First " + std::to_string(objstm.first) +
                         " /Filter " + std::to_string(500 + k) + " 0 R",
             objstm.data);
  }
  auto doc = open_ok(w.finish("/Root 1 0 R"));
  // Object 999 is packed in no stream, so the lookup that misses here runs the whole index build
  // over all 40 streams.
  EXPECT_EQ(doc->getobj(999).error().message(), "PDF object not found: 999");
  // Object 120 is packed in stream 30 (k = 20), and it is found even though that stream's filter
  // reference is missing.
  EXPECT_EQ(doc->getobj(120).value(), PDFObject::string("packed"));
}

// Objects whose literal strings never close, among ones that do: each object gives what a
// parser of its own bytes gives, also once the document has learned where strings stay open.
TEST(UnclosedStrings, ObjectsKeepTheirResults) {
  std::vector<std::pair<std::uint32_t, std::string>> packed;
  // Six texts: an open string, a string with an unclosed outer parenthesis, a closed string, an
  // array and a dictionary that each end inside a string, and an integer. Object k uses kind k %
  // 6.
  const std::string kinds[] = {"(", "((a)", "(closed)", "[1 (x", "<< /K (v) /L (", "7"};
  for (std::uint32_t k = 0; k < 600; ++k) packed.emplace_back(10 + k, kinds[k % 6]);
  const auto objstm = testing::objstm_data(packed);
  PdfWriter w("%PDF-1.5\n");
  w.object(1, "<< /Type /Catalog >>");
  w.stream(5, "/Type /ObjStm /N 600 /First " + std::to_string(objstm.first), objstm.data);
  for (std::uint32_t k = 0; k < 600; ++k) w.object(1000 + k, kinds[k % 6]);
  // Two type 1 rows give the catalog and stream 5. Then come 600 type 2 rows, one per index of
  // stream 5, and 600 type 1 rows for the same texts written as ordinary objects 1000 to 1599.
  // This matches the /Index pairs given below.
  std::vector<std::vector<std::uint64_t>> rows{{1, w.offset_of(1), 0}, {1, w.offset_of(5), 0}};
  for (std::uint32_t k = 0; k < 600; ++k) rows.push_back({2, 5, k});
  for (std::uint32_t k = 0; k < 600; ++k) rows.push_back({1, w.offset_of(1000 + k), 0});
  w.stream(9,
           "/Type /XRef /W [1 4 2] /Size 1600 /Index [1 1 5 1 10 600 1000 600] /Root 1 0 R",
           testing::xref_rows(rows, {1, 4, 2}));
  const std::string file = w.bytes() + "startxref\n" + std::to_string(w.offset_of(9)) + "\n";
  // A cache capacity of 0 makes every getobj below parse its object again instead of reusing an
  // earlier result.
  auto doc = open_ok(file, 0);

  // What a parser that knows nothing gives for one object, reading from `at` to the end.
  auto reference = [](ByteView data, std::size_t at) {
    return PDFParser::borrowed(data.subspan(at)).parse_object();
  };
  const std::string data = objstm.data;
  std::size_t offset = objstm.first;  // objects follow one another, one newline apart
  for (std::uint32_t k = 0; k < 600; ++k) {
    // Worked example: kind 0 is "(" (1 byte), so object 1 starts at first + 2. Kind 1 is "((a)" (4
    // bytes), so object 2 starts 5 bytes later.
    if (k > 0) offset += kinds[(k - 1) % 6].size() + 1;
    // The reference parser reads to the end of the stream data, so an open string at index k takes
    // in every object after it. The packed parse must give the same value or the same error
    // message.
    auto expected = reference(as_bytes(data), offset);
    auto packed_obj = doc->parse_object_from_stream(5, k);
    ASSERT_EQ(packed_obj.has_value(), expected.has_value()) << k << " " << kinds[k % 6];
    if (expected) {
      EXPECT_EQ(*packed_obj, *expected);
    } else {
      EXPECT_EQ(packed_obj.error().message(), expected.error().message());
    }

    const std::string header = std::to_string(1000 + k) + " 0 obj\n";
    // The reference skips the "N 0 obj\n" header and reads from that point to the end of the whole
    // file.
    auto top = reference(as_bytes(file), w.offset_of(1000 + k) + header.size());
    auto found = doc->getobj(1000 + k);
    // For ordinary objects only success or failure must agree, and the values are compared only
    // when both sides succeed.
    EXPECT_EQ(found.has_value(), top.has_value()) << kinds[k % 6];
    if (top && found) {
      EXPECT_EQ(*found, *top);
    }
  }
}

TEST(Cache, EvictsTheLeastRecentlyUsed) {
  // `get(1)` marks key 1 as recently used, so the insert of 3 that follows evicts 2. `keys()`
  // lists keys from the least to the most recently used.
  LruCache<int, int> cache(2);
  for (int k : {1, 2}) cache.insert(k, std::make_shared<const int>(k * 10));
  EXPECT_EQ(*cache.get(1), 10);
  cache.insert(3, std::make_shared<const int>(30));
  EXPECT_EQ(cache.keys(), (std::vector<int>{1, 3}));
  cache.insert(1, std::make_shared<const int>(11));  // replacing moves it to the recent end
  EXPECT_EQ(cache.keys(), (std::vector<int>{3, 1}));
  EXPECT_EQ(*cache.get(1), 11);
  // A capacity of 0 stores nothing: the insert is dropped, and get returns null.
  LruCache<int, int> none(0);
  none.insert(1, std::make_shared<const int>(1));
  EXPECT_EQ(none.get(1), nullptr);
  EXPECT_EQ(none.size(), 0u);
}

TEST(Cache, DocumentCacheCapacity) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog >>");
  for (std::uint32_t n = 2; n <= 4; ++n) w.object(n, std::to_string(n));
  const std::string text = w.finish("/Root 1 0 R");
  auto doc = open_ok(text, 2);
  // With capacity 2 the order 2, 3, 2, 4 evicts 3, because 2 was touched again before 4 came in.
  for (std::uint32_t n : {2, 3, 2, 4}) ASSERT_TRUE(doc->getobj(n).has_value());
  EXPECT_EQ(doc->cached_objids(), (std::vector<std::uint32_t>{2, 4}));
  // A hit hands out the very object that was stored.
  EXPECT_EQ(doc->getobj_shared(4).value(), doc->getobj_shared(4).value());
  auto uncached = open_ok(text, 0);
  EXPECT_TRUE(uncached->cached_objids().empty());
  // Without a cache each call parses anew, so the pointers differ even though the values are
  // equal.
  EXPECT_NE(uncached->getobj_shared(2).value(), uncached->getobj_shared(2).value());
  EXPECT_EQ(*uncached->getobj_shared(2).value(), PDFObject::integer(2));
}

TEST(Lookup, NestingIsBounded) {
  // Each stream's /Length is the next stream: fetching the first nests one lookup per stream.
  PdfWriter w;
  w.object(1, "<< /Type /Catalog >>");
  constexpr std::uint32_t kStreams = 5000;
  // Stream n's /Length is a reference to object n + 1, so fetching object 2 would follow up to
  // 5000 nested lookups.
  for (std::uint32_t n = 2; n < 2 + kStreams; ++n) {
    w.object(n, "<< /Length " + std::to_string(n + 1) + " 0 R >>\nstream\ndata\nendstream");
  }
  // The chain ends at object 5002, the integer 4, which is exactly the length of "data".
  w.object(2 + kStreams, "4");
  auto doc = open_ok(w.finish("/Root 1 0 R"), 0);
  auto first = doc->getobj(2);
  ASSERT_TRUE(first.has_value());
  // Too deep to follow: the length counts as absent and the data end before "endstream".
  EXPECT_EQ(testing::bytes_text(first->stream_if()->rawdata), "data");
  // The last streams are near enough to their integer to use it.
  EXPECT_EQ(testing::bytes_text(doc->getobj(kStreams + 1)->stream_if()->rawdata), "data");
}

}  // namespace
}  // namespace veltrin
