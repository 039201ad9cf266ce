// Encrypted documents (made with qpdf): strings and streams are deciphered exactly once, also
// inside object streams and in a file opened through the whole-file scan.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "doc_test_support.hpp"

namespace veltrin {
namespace {

const PDFObject& entry(const PDFDict& d, const char* key) {
  static const PDFObject kNull;
  const PDFObject* v = dict_get(d, key);
  return v ? *v : kNull;
}

PDFDict resolve_dict(const PDFDocument& doc, const PDFObject& obj) {
  auto r = doc.resolve(obj);
  return r && r->dict_if() ? *r->dict_if() : PDFDict{};
}

struct Seen {
  std::string title, note, content;
};

// The strings and the content stream of the one page of strings.pdf, reached from the catalog.
Seen walk(const PDFDocument& doc) {
  Seen seen;
  if (!doc.info().empty()) {
    if (const Bytes* t = entry(doc.info()[0], "Title").string_if()) {
      seen.title.assign(t->begin(), t->end());
    }
  }
  const PDFDict pages = resolve_dict(doc, entry(doc.catalog(), "Pages"));
  const PDFArray* kids = entry(pages, "Kids").array_if();
  if (kids == nullptr || kids->empty()) return seen;
  const PDFDict page = resolve_dict(doc, kids->front());
  if (const PDFArray* annots = entry(page, "Annots").array_if(); annots && !annots->empty()) {
    const PDFDict annot = resolve_dict(doc, annots->front());
    if (const Bytes* s = entry(annot, "Contents").string_if()) {
      seen.note.assign(s->begin(), s->end());
    }
  }
  if (auto contents = doc.resolve(entry(page, "Contents")); contents && contents->stream_if()) {
    const PDFStream& stream = *contents->stream_if();
    EXPECT_EQ(stream.rawdata_decrypted, doc.security_handler() != nullptr);
    seen.content = testing::bytes_text(doc.decode_stream(stream).value());
    // Already deciphered when fetched: other numbers change nothing.
    EXPECT_EQ(testing::bytes_text(doc.decode_stream_with_objid(stream, 999, 7).value()),
              seen.content);
  }
  return seen;
}

TEST(Encrypted, StringsAndStreamsDecipherOnce) {
  const Seen plain = walk(**PDFDocument::new_with_cache(
      testing::read_file(testing::fixture("strings.pdf")), "", 1024));
  ASSERT_EQ(plain.title, "Veltrin strings");
  ASSERT_EQ(plain.note, "Secret note");
  ASSERT_EQ(plain.content, "BT /F1 12 Tf 20 50 Td (Hello from veltrin) Tj ET");

  struct Case {
    const char* file;
    const char* password;
    bool fallback;
  };
  const Case cases[] = {
      {"strings-rc4-objstm.pdf", "user", false},
      {"strings-rc4-objstm.pdf", "owner", false},
      {"strings-aes128-objstm.pdf", "user", false},
      {"strings-aes256-objstm.pdf", "owner", false},
      {"strings-aes256-objstm.pdf", "user", false},
      {"strings-aes128-objstm-bad-startxref.pdf", "user", true},
  };
  for (const auto& c : cases) {
    for (std::size_t capacity : {std::size_t(0), std::size_t(1024)}) {
      auto doc = PDFDocument::new_with_cache(testing::read_file(testing::fixture(c.file)),
                                             c.password, capacity);
      ASSERT_TRUE(doc.has_value()) << c.file << ": " << doc.error().message();
      EXPECT_NE((*doc)->security_handler(), nullptr) << c.file;
      EXPECT_EQ((*doc)->all_xrefs_are_fallback(), c.fallback) << c.file;
      const Seen seen = walk(**doc);
      EXPECT_EQ(seen.title, plain.title) << c.file << " " << c.password;
      EXPECT_EQ(seen.note, plain.note) << c.file << " " << c.password;
      EXPECT_EQ(seen.content, plain.content) << c.file << " " << c.password;
    }
  }
}

TEST(Encrypted, EveryStandardHandlerFixtureOpens) {
  const char* files[] = {"rc4-40-r2.pdf",  "rc4-128-r3.pdf", "rc4-128-r4.pdf",
                         "aes-128-r4.pdf", "aes-128-r4-clear-metadata.pdf",
                         "aes-256-r5.pdf", "aes-256-r6.pdf"};
  for (const char* file : files) {
    for (const char* password : {"user", "owner"}) {
      auto doc = PDFDocument::new_with_cache(
          testing::read_file(testing::fixture(std::string("encrypted/") + file)), password, 1024);
      ASSERT_TRUE(doc.has_value()) << file << ": " << doc.error().message();
      EXPECT_EQ(walk(**doc).content, "BT /F1 12 Tf 20 50 Td (Hello from veltrin) Tj ET")
          << file << " " << password;
    }
  }
  auto empty_user = PDFDocument::new_with_cache(
      testing::read_file(testing::fixture("encrypted/aes-256-r6-empty-user.pdf")), "", 1024);
  ASSERT_TRUE(empty_user.has_value());
  EXPECT_EQ(walk(**empty_user).content, "BT /F1 12 Tf 20 50 Td (Hello from veltrin) Tj ET");
}

// The /Encrypt dictionary reads the same whatever the object cache holds: its strings are not
// enciphered, so it is never deciphered, also once evicted or with no cache at all.
TEST(Encrypted, EncryptDictionaryDoesNotDependOnTheCache) {
  const char* files[] = {"encrypted/rc4-40-r2.pdf", "encrypted/aes-128-r4.pdf",
                         "encrypted/aes-256-r6.pdf", "strings-aes128-objstm.pdf"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const Bytes data = testing::read_file(testing::fixture(file));
    std::optional<PDFObject> reference;
    for (std::size_t capacity : {std::size_t(1024), std::size_t(0), std::size_t(1)}) {
      auto doc = PDFDocument::new_with_cache(data, "user", capacity);
      ASSERT_TRUE(doc.has_value()) << doc.error().message();
      const PDFObject* encrypt = nullptr;
      const std::vector<PDFDict> trailers = (*doc)->get_trailers();
      for (const PDFDict& trailer : trailers) {
        if (const PDFObject* e = dict_get(trailer, "Encrypt")) {
          encrypt = e;
          break;
        }
      }
      ASSERT_NE(encrypt, nullptr);
      const PDFObject ref = *encrypt;
      ASSERT_TRUE(ref.is_ref());
      const PDFObject first = (*doc)->resolve(ref).value();
      // Fetch every other object, then the dictionary again.
      for (std::uint32_t objid : (*doc)->get_objids()) (void)(*doc)->getobj(objid);
      EXPECT_EQ((*doc)->resolve(ref).value(), first) << "capacity " << capacity;
      if (!reference) reference = first;
      EXPECT_EQ(first, *reference) << "capacity " << capacity;
      // The stored /O is the file's own: 32 bytes up to revision 4, 48 for AES-256.
      const Bytes* o = dict_get(*first.dict_if(), "O")->string_if();
      ASSERT_NE(o, nullptr);
      EXPECT_TRUE(o->size() == 32 || o->size() == 48) << o->size();
    }
  }
}

TEST(Encrypted, WrongPasswordFailsToOpen) {
  auto doc = PDFDocument::new_with_cache(
      testing::read_file(testing::fixture("strings-aes128-objstm.pdf")), "wrong", 1024);
  ASSERT_FALSE(doc.has_value());
  EXPECT_EQ(doc.error().message(), "encryption error: Incorrect password");
}

}  // namespace
}  // namespace veltrin
