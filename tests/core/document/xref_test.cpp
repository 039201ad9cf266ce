// Opening: startxref, classic tables, cross-reference streams, hybrid files and /Prev chains.
#include <gtest/gtest.h>

#include <string>

#include "doc_test_support.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin {
namespace {

using testing::PdfWriter;
using testing::open_text;
using testing::xref_rows;

// Objects 1 (catalog), 2 (pages) and 3 (a string), the base of most files here.
PdfWriter base_objects(const char* header = "%PDF-1.4\n") {
  // Object 3 is a string so that tests can point /Info, /Root or /Encrypt at something that is not
  // a dictionary. The writer is returned by value, so each caller appends to its own copy.
  PdfWriter w(header);
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  w.object(3, "(three)");
  return w;
}

std::string catalog_type(const PDFDocument& doc) {
  // Reads /Type from the catalog that was chosen, giving "" when the key is absent or not a name.
  // The tests use it to tell whether a usable /Root was found.
  const PDFObject* type = dict_get(doc.catalog(), "Type");
  return type && type->name_if() ? *type->name_if() : "";
}

TEST(Open, ClassicTable) {
  PdfWriter w = base_objects();
  auto doc = open_text(w.finish("/Root 1 0 R /Info 3 0 R"));
  ASSERT_TRUE(doc.has_value()) << doc.error().message();
  const PDFDocument& d = **doc;
  ASSERT_EQ(d.xrefs().size(), 1u);
  EXPECT_FALSE(d.xrefs()[0].is_fallback);
  EXPECT_EQ(d.get_objids(), testing::ids({1, 2, 3}));
  EXPECT_EQ(catalog_type(d), "Catalog");
  EXPECT_TRUE(d.info().empty());  // /Info resolves to a string, not a dictionary
  EXPECT_EQ(d.getobj(3).value(), PDFObject::string("three"));
  // A document opened from text reports its data as Owned, unlike the shared buffer and memory-map
  // cases below.
  EXPECT_EQ(d.data().kind(), PdfBytes::Kind::Owned);
}

TEST(Open, SharedBufferAndMemoryMapAreNotCopied) {
  PdfWriter w = base_objects();
  const std::string text = w.finish("/Root 1 0 R");
  SharedBytes buffer = SharedBytes::copy_of(as_bytes(text));
  auto doc = PDFDocument::new_from_bytes_with_cache(buffer, "", 16);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ((*doc)->data().kind(), PdfBytes::Kind::Shared);
  // The document's bytes start at the buffer's own address, which shows that the shared buffer was
  // not copied.
  EXPECT_EQ((*doc)->data().as_slice().data(), buffer.data());

  auto map = MemoryMap::open(testing::fixture("sample.pdf"));
  ASSERT_TRUE(map.has_value());
  auto mapped = PDFDocument::new_from_mmap_with_cache(*map, "", 16);
  ASSERT_TRUE(mapped.has_value());
  EXPECT_EQ(catalog_type(**mapped), "Catalog");
  // A stream's data is a slice of the mapping and keeps it alive after the document is gone.
  auto content = (*mapped)->getobj(5);
  // The document is released and the map handle is replaced by another file, so only the stream
  // object itself can still hold the first mapping.
  mapped->reset();
  *map = MemoryMap::open(testing::fixture("objstm.pdf")).value();
  ASSERT_TRUE(content.has_value());
  EXPECT_EQ(testing::bytes_text(content->stream_if()->rawdata),
            "BT /F1 12 Tf 20 50 Td (Hello from veltrin) Tj ET");
  EXPECT_EQ(MemoryMap::open("/nonexistent/file.pdf").error().kind(), PdfError::Kind::Io);
}

TEST(Open, StartxrefVariantsThatFallBackToTheScan) {
  PdfWriter w = base_objects();
  const std::string good = w.finish("/Root 1 0 R");
  const std::size_t at = good.rfind("startxref");
  const std::string head = good.substr(0, at);
  // This is the offset of the writer's classic table, which has four entries (0 to 3).
  const std::string xref_pos = std::to_string(good.find("xref\n0 4"));
  struct Case {
    const char* name;
    std::string tail;
    bool fallback;
  };
  const Case cases[] = {
      {"intact", "startxref\n" + xref_pos + "\n%%EOF\n", false},
      {"tab before the number", "startxref\t" + xref_pos + "\n%%EOF\n", true},
      {"past the end", "startxref\n999999\n%%EOF\n", true},
      {"no startxref", "%%EOF\n", true},
      {"two, the later wins", "startxref\n999999\nstartxref\n" + xref_pos + "\n", false},
      {"into the middle of an object", "startxref\n" + std::to_string(w.offset_of(2) + 3) + "\n",
       true},
  };
  for (const auto& c : cases) {
    auto doc = open_text(head + c.tail);
    ASSERT_TRUE(doc.has_value()) << c.name;
    EXPECT_EQ((*doc)->all_xrefs_are_fallback(), c.fallback) << c.name;
    EXPECT_EQ((*doc)->get_objids(), testing::ids({1, 2, 3})) << c.name;
    EXPECT_EQ(catalog_type(**doc), "Catalog") << c.name;
  }
}

TEST(Open, NothingToReadFails) {
  // Empty data, a bare header, and a file whose only startxref points at offset 0 with no objects
  // all fail with the same message.
  for (std::string data : {"", "%PDF-1", "%PDF-1.4\nno objects here\nstartxref\n0\n%%EOF"}) {
    auto doc = open_text(data);
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().message(), "no valid xref table found");
  }
  // Short data is not refused by itself: a header is enough for the scan.
  EXPECT_TRUE(open_text("1 0 obj").has_value());
}

TEST(ClassicTable, EntriesAndTheRenumberingQuirk) {
  PdfWriter w = base_objects();
  const std::string body = w.bytes();
  auto entry = [&](std::uint32_t n) {
    char line[32];
    // A classic entry: a 10-digit offset, a 5-digit generation, "n" and CRLF, 20 bytes in all.
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", w.offset_of(n));
    return std::string(line);
  };
  struct Case {
    const char* name;
    std::string table;
    std::vector<std::uint32_t> objids;
  };
  // The "renumbered" case is quirky only because the entry after "1 4" is the free head (offset 0,
  // generation 65535). With three plain entries under "1 3", the numbering from 1 is taken as
  // written.
  const Case cases[] = {
      {"plain", "xref\n0 4\n0000000000 65535 f\r\n" + entry(1) + entry(2) + entry(3), {1, 2, 3}},
      // Numbered from 1 but led by the free head of the list: it means objects 0 to 3.
      {"renumbered", "xref\n1 4\n0000000000 65535 f\r\n" + entry(1) + entry(2) + entry(3),
       {1, 2, 3}},
      {"no quirk without the free head", "xref\n1 3\n" + entry(1) + entry(2) + entry(3),
       {1, 2, 3}},
      {"two subsections", "xref\n0 2\n0000000000 65535 f\r\n" + entry(1) + "3 1\n" + entry(3),
       {1, 3}},
      {"spaces between fields",
       "xref\n0 2\n0000000000 65535 f\r\n" + std::to_string(w.offset_of(1)) + "   0    n\n",
       {1}},
      {"free entries leave nothing",
       "xref\n0 3\n0000000000 65535 f\r\n" + entry(1) + "0000000000 00001 f\r\n", {1}},
  };
  for (const auto& c : cases) {
    // The table is placed right after the objects, so body.size() is its offset for startxref.
    const std::string file = body + c.table + "trailer\n<< /Root 1 0 R >>\nstartxref\n" +
                             std::to_string(body.size()) + "\n%%EOF\n";
    auto doc = open_text(file);
    ASSERT_TRUE(doc.has_value()) << c.name;
    ASSERT_FALSE((*doc)->all_xrefs_are_fallback()) << c.name;
    EXPECT_EQ((*doc)->get_objids(), c.objids) << c.name;
    EXPECT_EQ(catalog_type(**doc), "Catalog") << c.name;
  }
  // Without the quirk the entries of a table numbered from 1 would be off by one: object 3 is
  // found at the offset written for it.
  const std::string quirk = body + cases[1].table + "trailer\n<< /Root 1 0 R >>\nstartxref\n" +
                            std::to_string(body.size()) + "\n";
  // Object 3 is found at the offset written in the fourth line of the table, which shows that the
  // quirk shifts numbering back to 0.
  EXPECT_EQ(open_text(quirk).value()->getobj(3).value(), PDFObject::string("three"));
}

TEST(ClassicTable, DamagedTableOpensThroughTheScan) {
  PdfWriter w = base_objects();
  std::string file = w.finish("/Root 1 0 R");
  const std::size_t table = file.find("xref\n0 4\n");
  // "xref\n0 4\n" is 9 bytes long, so the 10 bytes replaced are the offset digits of the free head
  // entry.
  file.replace(table + 9, 10, "garbage!!!");  // the first entry's offset is no number
  auto doc = open_text(file);
  ASSERT_TRUE(doc.has_value());
  // One bad entry discards the whole table, and the section comes from the scan instead.
  EXPECT_TRUE((*doc)->all_xrefs_are_fallback());
  EXPECT_EQ((*doc)->get_objids(), testing::ids({1, 2, 3}));
  EXPECT_EQ((*doc)->getobj(3).value(), PDFObject::string("three"));
  EXPECT_EQ(catalog_type(**doc), "Catalog");
}

// Appends an xref stream object and the startxref that names it.
std::string with_xref_stream(PdfWriter& w, std::uint32_t num, const std::string& dict,
                             const std::string& rows) {
  // Names the stream with /Type /XRef itself, so callers pass only /W, /Size, /Index and the
  // trailer keys.
  w.stream(num, "/Type /XRef " + dict, rows);
  return w.bytes() + "startxref\n" + std::to_string(w.offset_of(num)) + "\n%%EOF\n";
}

TEST(XRefStream, FieldWidths) {
  PdfWriter w = base_objects("%PDF-1.5\n");
  const std::uint64_t o1 = w.offset_of(1), o2 = w.offset_of(2), o3 = w.offset_of(3);
  struct Case {
    const char* name;
    std::string dict;
    std::string rows;
    std::vector<std::uint32_t> objids;
  };
  // W [1 2 0] has no generation field and W [0 2 1] has no type field, so every row counts as type
  // 1. In [2 2 7] the unpaired 7 is ignored, so only rows 1 and 2 are read, as objects 2 and 3. A
  // /Size of four billion stops at the end of two rows. Types 0 and 5 leave no entry, and a
  // negative width reads nothing without making the section damaged.
  const Case cases[] = {
      {"W 1 2 0: generation 0", "/W [1 2 0] /Size 4",
       xref_rows({{0, 0}, {1, o1}, {1, o2}, {1, o3}}, {1, 2}), {1, 2, 3}},
      {"W 0 2 1: every entry type 1", "/W [0 2 1] /Size 3 /Index [1 3]",
       xref_rows({{o1, 0}, {o2, 0}, {o3, 0}}, {2, 1}), {1, 2, 3}},
      {"odd Index element ignored", "/W [1 2 1] /Size 9 /Index [2 2 7]",
       xref_rows({{1, o2, 0}, {1, o3, 0}, {1, o1, 0}}, {1, 2, 1}), {2, 3}},
      {"count beyond the data", "/W [1 2 1] /Size 4000000000",
       xref_rows({{0, 0, 0}, {1, o1, 0}}, {1, 2, 1}), {1}},
      {"types 0 and 5 record nothing", "/W [1 2 1] /Size 4",
       xref_rows({{0, 0, 0}, {1, o1, 0}, {0, o2, 0}, {5, o3, 0}}, {1, 2, 1}), {1}},
      {"negative width reads nothing", "/W [1 -2 1] /Size 4",
       xref_rows({{0, 0, 0}, {1, o1, 0}}, {1, 2, 1}), {}},
  };
  for (const auto& c : cases) {
    // Each case appends its stream to a copy, so the offsets of objects 1 to 3 stay the same
    // across cases.
    PdfWriter copy = w;
    auto doc = open_text(with_xref_stream(copy, 9, c.dict + " /Root 1 0 R", c.rows));
    ASSERT_TRUE(doc.has_value()) << c.name;
    ASSERT_EQ((*doc)->xrefs().size(), 1u) << c.name;
    EXPECT_FALSE((*doc)->xrefs()[0].is_fallback) << c.name;
    EXPECT_EQ((*doc)->get_objids(), c.objids) << c.name;
    // Every recorded entry has generation 0 and is not in a stream, including in the case where /W
    // gives no generation field at all.
    for (const auto& [objid, entry] : (*doc)->xrefs()[0].offsets) {
      EXPECT_EQ(entry.genno, 0u) << c.name;
      EXPECT_FALSE(entry.in_stream) << c.name;
    }
  }
}

TEST(XRefStream, TrailerKeepsAllButTheStreamKeys) {
  PdfWriter w = base_objects("%PDF-1.5\n");
  // The rows are zlib-compressed and the dictionary says /FlateDecode, so finding object 1 shows
  // that the rows were decoded before they were read.
  const std::string rows = testing::zlib_compress(xref_rows({{1, w.offset_of(1), 0}}, {1, 4, 2}));
  auto doc = open_text(with_xref_stream(
      w, 9,
      "/W [1 4 2] /Size 2 /Index [1 1] /Filter /FlateDecode /DecodeParms << /Foo 1 >> "
      "/Root 1 0 R /Info 3 0 R /ID [(a) (b)] /Custom 7",
      rows));
  ASSERT_TRUE(doc.has_value());
  const PDFDict& trailer = (*doc)->xrefs()[0].trailer;
  for (const char* kept : {"Type", "Size", "Root", "Info", "ID", "Custom"}) {
    EXPECT_NE(dict_get(trailer, kept), nullptr) << kept;
  }
  // The keys that only describe the stream's own encoding and layout are dropped from the trailer.
  // /Type, /Size and every other key are kept.
  for (const char* dropped : {"Length", "Filter", "DecodeParms", "W", "Index"}) {
    EXPECT_EQ(dict_get(trailer, dropped), nullptr) << dropped;
  }
  EXPECT_EQ((*doc)->get_objids(), testing::ids({1}));
}

TEST(XRefStream, MalformedStreamsAreDamagedSections) {
  PdfWriter w = base_objects("%PDF-1.5\n");
  const std::string rows = xref_rows({{1, w.offset_of(1), 0}}, {1, 2, 1});
  // Each dictionary lacks /W or /Size, or gives one of /W, /Size or /Index the wrong type or
  // element count. Each of these makes the section damaged, so the scan takes over.
  for (std::string dict : {"/Size 2", "/W 5 /Size 2", "/W [1 2] /Size 2", "/W [1 2 (x)] /Size 2",
                           "/W [1 2 1]", "/W [1 2 1] /Size 2.5", "/W [1 2 1] /Size 2 /Index 3",
                           "/W [1 2 1] /Size 2 /Index [0 /x]"}) {
    PdfWriter copy = w;
    auto doc = open_text(with_xref_stream(copy, 9, dict + " /Root 1 0 R", rows));
    ASSERT_TRUE(doc.has_value()) << dict;
    EXPECT_TRUE((*doc)->all_xrefs_are_fallback()) << dict;
  }
}

TEST(XRefStream, ZeroEntrySizeIsRejectedAtOnce) {
  PdfWriter w = base_objects("%PDF-1.5\n");
  // Entries of no bytes would loop 2^31 times; the section is refused before reading any.
  auto doc = open_text(with_xref_stream(w, 9, "/W [0 0 0] /Size 2147483648 /Root 1 0 R", ""));
  ASSERT_TRUE(doc.has_value());
  ASSERT_EQ((*doc)->xrefs().size(), 1u);
  EXPECT_TRUE((*doc)->xrefs()[0].is_fallback);  // the damaged section gave way to the scan
  // The scan also records object 9, the xref stream object itself.
  EXPECT_EQ((*doc)->get_objids(), testing::ids({1, 2, 3, 9}));
}

// A file updated twice: section A (objects 1-3), B (/Prev A: object 3 replaced), C (/Prev B).
struct Chain {
  std::string file;
  std::size_t a, b, c;
};
// Each table gives every entry its own one-entry subsection "n 1". `prev_of_a` is appended to A's
// trailer so that a caller can plant a /Prev there.
Chain three_sections(const std::string& prev_of_a) {
  PdfWriter w = base_objects();
  Chain ch;
  std::string file = w.bytes();
  auto table = [&](std::vector<std::pair<std::uint32_t, std::size_t>> entries,
                   const std::string& trailer) {
    // The lambda returns the table's start offset, which is what /Prev and startxref need.
    const std::size_t pos = file.size();
    file += "xref\n";
    for (auto [n, off] : entries) {
      char line[32];
      std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", off);
      file += std::to_string(n) + " 1\n" + line;
    }
    file += "trailer\n<< " + trailer + " >>\n";
    return pos;
  };
  ch.a = table({{1, w.offset_of(1)}, {2, w.offset_of(2)}, {3, w.offset_of(3)}},
               "/Root 1 0 R " + prev_of_a);
  const std::size_t obj3 = file.size();
  file += "3 0 obj\n(three, updated)\nendobj\n";
  // Section B holds only the new copy of object 3, written after A's table.
  ch.b = table({{3, obj3}}, "/Prev " + std::to_string(ch.a));
  const std::size_t obj4 = file.size();
  file += "4 0 obj\n(four)\nendobj\n";
  ch.c = table({{4, obj4}}, "/Prev " + std::to_string(ch.b));
  ch.file = file + "startxref\n" + std::to_string(ch.c) + "\n%%EOF\n";
  return ch;
}

std::vector<std::vector<std::uint32_t>> section_ids(const PDFDocument& doc) {
  return doc.get_xref_objids();
}

TEST(PrevChain, NewestSectionFirstAndCyclesEnd) {
  for (const std::string& prev : {std::string(), std::string("/Prev 0000000000")}) {
    Chain ch = three_sections(prev);
    // The placeholder is ten zeros and the real offset is written with %010zu. The width stays the
    // same, so no offset in the file moves.
    if (!prev.empty()) {
      // Make A point back at C, a cycle, without moving any byte.
      char digits[16];
      std::snprintf(digits, sizeof digits, "%010zu", ch.c);
      ch.file.replace(ch.file.find("/Prev 0000000000") + 6, 10, digits);
    }
    auto doc = open_text(ch.file);
    ASSERT_TRUE(doc.has_value());
    // The cycle C→B→A→C stops once A is reached again, which gives the same three sections as the
    // chain without it.
    EXPECT_EQ(section_ids(**doc),
              (std::vector<std::vector<std::uint32_t>>{{4}, {3}, {1, 2, 3}}));
    EXPECT_FALSE((*doc)->all_xrefs_are_fallback());
    EXPECT_EQ((*doc)->getobj(3).value(), PDFObject::string("three, updated"));
    EXPECT_EQ(catalog_type(**doc), "Catalog");  // from the oldest trailer
  }
}

TEST(PrevChain, BrokenPrevKeepsLoadedSectionsAndAppendsTheScan) {
  Chain ch = three_sections("");
  // C's /Prev now names a position in the header line, padded so that nothing moves.
  const std::string b = std::to_string(ch.b);
  // The digits of B's offset are replaced by zeros ending in 5, keeping the same length: "1234"
  // becomes "0005". Offset 5 lies inside "%PDF-1.4\n".
  ch.file.replace(ch.file.find("/Prev " + b) + 6, b.size(), std::string(b.size() - 1, '0') + "5");
  auto doc = open_text(ch.file);
  ASSERT_TRUE(doc.has_value());
  const auto& xrefs = (*doc)->xrefs();
  ASSERT_EQ(xrefs.size(), 2u);
  EXPECT_FALSE(xrefs[0].is_fallback);
  EXPECT_TRUE(xrefs[1].is_fallback);
  // Section C is kept, and one scanned section takes the place of B and A.
  EXPECT_EQ(section_ids(**doc), (std::vector<std::vector<std::uint32_t>>{{4}, {1, 2, 3, 4}}));
  // The scan records the last header of object 3 in the file: the updated one.
  EXPECT_EQ((*doc)->getobj(3).value(), PDFObject::string("three, updated"));
  // Only the oldest trailer names the catalog, and the scan reads only the last trailer.
  EXPECT_TRUE((*doc)->catalog().empty());
}

// Two classic sections: the newer one (with `newer` in its trailer) and, through /Prev, the
// older one (with `older`). Objects 1 to 3 of base_objects, 4 an information dictionary, 5 an
// empty dictionary.
std::string two_trailers(const std::string& newer, const std::string& older) {
  PdfWriter w = base_objects();
  w.object(4, "<< /Title (old) >>");
  w.object(5, "<< >>");
  std::string file = w.bytes();
  auto table = [&](const std::string& trailer) {
    const std::size_t pos = file.size();
    // "1 5" has no free head before it, so these five entries are objects 1 to 5 as written, with
    // no renumbering.
    file += "xref\n1 5\n";
    for (std::uint32_t n = 1; n <= 5; ++n) {
      char line[32];
      std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", w.offset_of(n));
      file += line;
    }
    file += "trailer\n<< " + trailer + " >>\n";
    return pos;
  };
  const std::size_t old_pos = table(older);
  // The older table is written first, and the newer one names it through /Prev. startxref points
  // at the newer table.
  const std::size_t new_pos = table(newer + " /Prev " + std::to_string(old_pos));
  return file + "startxref\n" + std::to_string(new_pos) + "\n%%EOF\n";
}

TEST(Trailers, CatalogInfoAndEncryptAcrossSections) {
  // The catalog comes from the first /Root that resolves to a non-empty dictionary.
  for (const char* newer_root : {"/Root 99 0 R", "/Root 5 0 R", "/Root 3 0 R", "/Root 1 0 R"}) {
    auto doc = open_text(two_trailers(newer_root, "/Root 1 0 R"));
    ASSERT_TRUE(doc.has_value()) << newer_root;
    ASSERT_EQ((*doc)->xrefs().size(), 2u) << newer_root;
    EXPECT_EQ(catalog_type(**doc), "Catalog") << newer_root;
  }
  // Information is gathered from every trailer in section order; what does not resolve to a
  // dictionary is skipped.
  auto doc = open_text(two_trailers("/Root 1 0 R /Info << /Title (new) >>", "/Info 4 0 R"));
  ASSERT_TRUE(doc.has_value());
  ASSERT_EQ((*doc)->info().size(), 2u);
  EXPECT_EQ(*dict_get((*doc)->info()[0], "Title"), PDFObject::string("new"));
  EXPECT_EQ(*dict_get((*doc)->info()[1], "Title"), PDFObject::string("old"));
  // /Info 99 is missing and /Info 3 resolves to a string, so neither adds an entry.
  EXPECT_EQ(open_text(two_trailers("/Root 1 0 R /Info 99 0 R", "/Info 3 0 R"))->get()->info(),
            std::vector<PDFDict>{});
  // /Encrypt is taken from the first trailer that has one, and must resolve to a dictionary.
  struct Case {
    std::string newer, older, message;
  };
  // The newer /Encrypt 3 is a string, and the error shows that the older, valid /Encrypt 4 is not
  // tried. A direct integer in the older trailer also fails, so /Encrypt need not be a reference
  // to be checked.
  const Case cases[] = {
      {"/Root 1 0 R /Encrypt 3 0 R", "/Encrypt 4 0 R", "type error: expected dict, got string"},
      {"/Root 1 0 R /Encrypt 98 0 R", "", "PDF object not found: 98"},
      {"/Root 1 0 R", "/Encrypt 7", "type error: expected dict, got int"},
  };
  for (const auto& c : cases) {
    auto enc = open_text(two_trailers(c.newer, c.older));
    // A bad /Encrypt makes opening fail, unlike a bad /Root or /Info.
    ASSERT_FALSE(enc.has_value()) << c.newer;
    EXPECT_EQ(enc.error().message(), c.message) << c.newer;
  }
}

TEST(Hybrid, TableThenItsXRefStmThenOlderSections) {
  PdfWriter w = base_objects("%PDF-1.5\n");
  // Object 5 lives in an object stream that only the hidden cross-reference stream names.
  const auto objstm = testing::objstm_data({{5, "(five, compressed)"}});
  w.stream(6, "/Type /ObjStm /N 1 /First " + std::to_string(objstm.first), objstm.data);
  // One type 2 row with /Index [5 1]: object 5 is at index 0 of object stream 6.
  const std::string rows = xref_rows({{2, 6, 0}}, {1, 2, 1});
  // Stream 7's dictionary has no /Root, and no table lists object 7. It is reached only through
  // /XRefStm.
  w.stream(7, "/Type /XRef /W [1 2 1] /Size 8 /Index [5 1]", rows);
  std::string file = w.bytes();
  const std::size_t old_table = file.size();
  file += "xref\n0 4\n0000000000 65535 f\r\n";
  for (std::uint32_t n = 1; n <= 3; ++n) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", w.offset_of(n));
    file += line;
  }
  file += "trailer\n<< /Size 4 /Root 1 0 R >>\n";
  const std::size_t new_table = file.size();
  char line[32];
  std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", w.offset_of(6));
  // The newer table lists only object 6. Its trailer names stream 7 by /XRefStm and the older
  // table by /Prev.
  file += std::string("xref\n6 1\n") + line + "trailer\n<< /Size 8 /XRefStm " +
          std::to_string(w.offset_of(7)) + " /Prev " + std::to_string(old_table) +
          " >>\nstartxref\n" + std::to_string(new_table) + "\n%%EOF\n";
  auto doc = open_text(file);
  ASSERT_TRUE(doc.has_value());
  // Sections come in this order: the newer table, then its /XRefStm stream, then the /Prev table.
  EXPECT_EQ(section_ids(**doc), (std::vector<std::vector<std::uint32_t>>{{6}, {5}, {1, 2, 3}}));
  const XRefEntry& e5 = (*doc)->xrefs()[1].offsets.at(5);
  EXPECT_TRUE(e5.in_stream);
  EXPECT_EQ(e5.stream_objid, 6u);
  EXPECT_EQ((*doc)->getobj(5).value(), PDFObject::string("five, compressed"));
}

}  // namespace
}  // namespace veltrin
