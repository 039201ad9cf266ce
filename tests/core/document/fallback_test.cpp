// The whole-file scan: damaged files open through it and give the objects of the intact file.
#include <gtest/gtest.h>

#include <string>

#include "doc_test_support.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin {
namespace {

using testing::PdfWriter;
using testing::open_text;

// Every object of `intact` is found in `damaged` with the same value and decoded data.
void expect_same_objects(const PDFDocument& intact, const PDFDocument& damaged) {
  // The intact file's object numbers drive the check, so objects found only by the scan are not
  // compared here.
  const auto objids = intact.get_objids();
  ASSERT_FALSE(objids.empty());
  for (std::uint32_t objid : objids) {
    auto want = intact.getobj(objid);
    auto got = damaged.getobj(objid);
    ASSERT_TRUE(want.has_value()) << objid;
    ASSERT_TRUE(got.has_value()) << objid << ": " << got.error().message();
    // Streams are compared by dictionary and decoded data rather than raw bytes, which lets a
    // scan-found stream differ in how its data was bounded.
    if (want->is_stream()) {
      ASSERT_TRUE(got->is_stream()) << objid;
      EXPECT_EQ(want->stream_if()->attrs, got->stream_if()->attrs) << objid;
      EXPECT_EQ(intact.decode_stream(*want->stream_if()).value(),
                damaged.decode_stream(*got->stream_if()).value())
          << objid;
    } else {
      EXPECT_EQ(*want, *got) << objid;
    }
  }
  // The catalog and info must come out the same as well, not only the numbered objects.
  EXPECT_EQ(intact.catalog(), damaged.catalog());
  EXPECT_EQ(intact.info(), damaged.info());
}

std::string classic_file() {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Annots [5 0 R] >>");
  // A Flate-encoded stream, so the comparison also covers decoding data found by the scan.
  w.stream(4, "/Filter /FlateDecode", testing::zlib_compress("BT (text) Tj ET"));
  w.object(5, "<< /Contents (a note) /Rect [0 0 1 1] >>");
  w.object(6, "<< /Title (Info) >>");
  return w.finish("/Root 1 0 R /Info 6 0 R");
}

TEST(Fallback, DamagedClassicFilesGiveTheIntactObjects) {
  const std::string intact_text = classic_file();
  auto intact = open_text(intact_text);
  ASSERT_TRUE(intact.has_value());
  // The undamaged file opens through its own cross-reference table.
  ASSERT_FALSE((*intact)->all_xrefs_are_fallback());

  std::string nowhere = intact_text;
  // The offset after "startxref\n" (10 characters) is replaced with 987654321, far past the end of
  // this small file.
  const std::size_t sx = nowhere.rfind("startxref\n") + 10;
  nowhere.replace(sx, nowhere.find('\n', sx) - sx, "987654321");
  std::string bad_table = intact_text;
  // The table covers objects 0 through 6; table + 9 is the first byte of its first entry, and four
  // bytes there become "zz\nq", so the table no longer parses.
  const std::size_t table = bad_table.find("xref\n0 7\n");
  bad_table.replace(table + 9, 4, "zz\nq");

  for (const std::string& damaged_text : {nowhere, bad_table}) {
    auto damaged = open_text(damaged_text);
    ASSERT_TRUE(damaged.has_value());
    EXPECT_TRUE((*damaged)->all_xrefs_are_fallback());
    // The scan finds the trailer keyword, so its /Root still names object 1.
    EXPECT_EQ(dict_get((*damaged)->get_trailers()[0], "Root")->ref_if()->objid, 1u);
    expect_same_objects(**intact, **damaged);
  }
}

TEST(Fallback, ObjectStreamFileWithWrongStartxref) {
  auto intact =
      PDFDocument::new_with_cache(testing::read_file(testing::fixture("objstm.pdf")), "", 1024);
  auto damaged = PDFDocument::new_with_cache(
      testing::read_file(testing::fixture("objstm-bad-startxref.pdf")), "", 1024);
  ASSERT_TRUE(intact.has_value());
  ASSERT_TRUE(damaged.has_value());
  ASSERT_FALSE((*intact)->all_xrefs_are_fallback());
  ASSERT_TRUE((*damaged)->all_xrefs_are_fallback());
  // The page tree lives in the object stream: without it the file would have no pages.
  ASSERT_FALSE((*damaged)->catalog().empty());
  expect_same_objects(**intact, **damaged);
  // The scan's section lists the objects of the object streams too.
  EXPECT_EQ((*damaged)->get_objids(), (*intact)->get_objids());
  // No "trailer" keyword in such a file: the cross-reference stream's dictionary stands in.
  const PDFDict& trailer = (*damaged)->xrefs()[0].trailer;
  EXPECT_NE(dict_get(trailer, "Root"), nullptr);
  EXPECT_NE(dict_get(trailer, "Size"), nullptr);
  // The cross-reference stream's /W is not carried into the trailer the scan builds.
  EXPECT_EQ(dict_get(trailer, "W"), nullptr);
}

TEST(Fallback, HeaderRules) {
  std::string file = "%PDF-1.4\n";
  file += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  file += "2 0 obj\n(first)\nendobj\n";
  // "objection" does not count as the obj keyword, so this line adds no object.
  file += "2 0 objection (not a header)\n";
  // 4294967296 is 2^32, one past the largest 32-bit object number, so this header is ignored.
  file += "4294967296 0 obj\n(too large)\nendobj\n";
  file += "2 0 obj\n(second)\nendobj\n";
  // A generation above 65535 is still kept as read.
  file += "3 70000 obj\n(large generation)\nendobj\n";
  file += "trailer\n<< /Root 1 0 R >>\n";
  auto doc = open_text(file);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ((*doc)->get_objids(), testing::ids({1, 2, 3}));
  EXPECT_EQ((*doc)->getobj(2).value(), PDFObject::string("second"));  // the last header wins
  EXPECT_EQ((*doc)->xrefs()[0].offsets.at(3).genno, 70000u);
  // The catalog has only its /Type entry.
  EXPECT_EQ((*doc)->catalog().size(), 1u);
}

TEST(Fallback, StreamDataEndBeforeEndstreamWhateverLengthSays) {
  // /Length 3 is ignored: data runs to the end-of-line before endstream, and the space and CRLF
  // there are dropped, leaving "abcdef".
  std::string file = "%PDF-1.4\n1 0 obj\n<< /Length 3 >>\nstream\nabcdef \r\nendstream\nendobj\n";
  // /Length 99 runs past the data; the CRLF after "stream" ends the keyword line and is not part
  // of the data.
  file += "2 0 obj\n<< /Length 99 >>\nstream\r\nxyz\nendstream\nendobj\n";
  auto doc = open_text(file);
  ASSERT_TRUE(doc.has_value());
  ASSERT_TRUE((*doc)->all_xrefs_are_fallback());
  EXPECT_EQ(testing::bytes_text((*doc)->getobj(1)->stream_if()->rawdata), "abcdef");
  EXPECT_EQ(testing::bytes_text((*doc)->getobj(2)->stream_if()->rawdata), "xyz");
}

TEST(Fallback, ObjectStreamEntries) {
  // Object 12 is claimed by two object streams (the earlier in the file wins) and object 13
  // also has a header of its own (which wins over any object stream).
  const auto first = testing::objstm_data({{11, "(eleven)"}, {12, "(twelve from 5)"}});
  const auto second = testing::objstm_data({{12, "(twelve from 6)"}, {13, "(thirteen packed)"}});
  PdfWriter w("%PDF-1.5\n");
  w.object(1, "<< /Type /Catalog /Pages 11 0 R >>");
  w.stream(5, "/Type /ObjStm /N 2 /First " + std::to_string(first.first), first.data);
  w.stream(6, "/Type /ObjStm /N 2 /First " + std::to_string(second.first), second.data);
  w.object(13, "(thirteen)");
  // No cross-reference section and no startxref, only a trailer, so the file can open only through
  // the scan.
  auto doc = open_text(w.bytes() + "trailer\n<< /Root 1 0 R >>\n");
  ASSERT_TRUE(doc.has_value());
  const PDFDocument& d = **doc;
  // One section listing, in ascending order, both the objects with headers and the packed 11, 12
  // and 13.
  EXPECT_EQ(d.get_xref_objids(), (std::vector<std::vector<std::uint32_t>>{{1, 5, 6, 11, 12, 13}}));
  EXPECT_EQ(d.getobj(11).value(), PDFObject::string("eleven"));
  EXPECT_EQ(d.getobj(12).value(), PDFObject::string("twelve from 5"));
  EXPECT_EQ(d.getobj(13).value(), PDFObject::string("thirteen"));
  const PDFObject* pages = dict_get(d.catalog(), "Pages");
  ASSERT_NE(pages, nullptr);
  // resolve() follows 11 0 R to the string, whatever type the catalog expects there.
  EXPECT_EQ(d.resolve(*pages).value(), PDFObject::string("eleven"));
}

}  // namespace
}  // namespace veltrin
