// Encrypted documents (made with qpdf): strings and streams are deciphered exactly once, also
// inside object streams and in a file opened through the whole-file scan. Generated ones: crypt
// filters given as references, and files whose only enciphered parts are their attachments.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/api/extract_text.hpp"
#include "core/document/page.hpp"
#include "core/document/security/standard_key.hpp"
#include "doc_test_support.hpp"
#include "security/encrypt_builder.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin {
namespace {

using testing::Rc4Spec;

// Missing keys give a reference to one shared, default-constructed object, so callers can chain
// string_if() or array_if() on the result without checking a pointer first; being static, the
// reference stays valid after the call.
const PDFObject& entry(const PDFDict& d, const char* key) {
  static const PDFObject kNull;
  const PDFObject* v = dict_get(d, key);
  return v ? *v : kNull;
}

// A failed resolve or a non-dictionary result both give an empty dictionary, so every later lookup
// on it finds nothing and walk() stops with whatever it has collected.
PDFDict resolve_dict(const PDFDocument& doc, const PDFObject& obj) {
  auto r = doc.resolve(obj);
  return r && r->dict_if() ? *r->dict_if() : PDFDict{};
}

// Each field stays empty when walk() cannot reach it, so a broken path shows up as a mismatch
// against the plain file's values.
struct Seen {
  std::string title, note, content;
};

// The strings and the content stream of the one page of strings.pdf, reached from the catalog.
Seen walk(const PDFDocument& doc) {
  Seen seen;
  // Only the first info dictionary is read.
  if (!doc.info().empty()) {
    if (const Bytes* t = entry(doc.info()[0], "Title").string_if()) {
      seen.title.assign(t->begin(), t->end());
    }
  }
  const PDFDict pages = resolve_dict(doc, entry(doc.catalog(), "Pages"));
  const PDFArray* kids = entry(pages, "Kids").array_if();
  // Without a first kid the content stays empty, which fails the comparison with the plain file.
  if (kids == nullptr || kids->empty()) return seen;
  const PDFDict page = resolve_dict(doc, kids->front());
  // Only the first annotation is read; its /Contents string is the one checked for deciphering.
  if (const PDFArray* annots = entry(page, "Annots").array_if(); annots && !annots->empty()) {
    const PDFDict annot = resolve_dict(doc, annots->front());
    if (const Bytes* s = entry(annot, "Contents").string_if()) {
      seen.note.assign(s->begin(), s->end());
    }
  }
  if (auto contents = doc.resolve(entry(page, "Contents")); contents && contents->stream_if()) {
    const PDFStream& stream = *contents->stream_if();
    // The flag on a fetched stream must be set exactly when the document has a security handler:
    // false for strings.pdf, true for every encrypted case.
    EXPECT_EQ(stream.rawdata_decrypted, doc.security_handler() != nullptr);
    seen.content = testing::bytes_text(doc.decode_stream(stream).value());
    // Already deciphered when fetched: other numbers change nothing.
    EXPECT_EQ(testing::bytes_text(doc.decode_stream_with_objid(stream, 999, 7).value()),
              seen.content);
  }
  return seen;
}

// The unencrypted strings.pdf gives the expected values; each encrypted variant must then give the
// same three texts.
TEST(Encrypted, StringsAndStreamsDecipherOnce) {
  const Seen plain = walk(**PDFDocument::new_with_cache(
      testing::read_file(testing::fixture("strings.pdf")), "", 1024));
  ASSERT_EQ(plain.title, "Veltrin strings");
  ASSERT_EQ(plain.note, "Secret note");
  ASSERT_EQ(plain.content, "BT /F1 12 Tf 20 50 Td (Hello from veltrin) Tj ET");

  struct Case {
    const char* file;
    const char* password;
    // True only for the file with a bad startxref, which can open only through the whole-file
    // scan.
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
    // Each file is opened with capacity 0 and 1024, so the texts must come out the same whatever
    // the object cache holds.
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

// Every fixture must open with both its user and its owner password and give the same content
// stream.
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
  // The revision 6 file made with an empty user password opens with "" as the password.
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
    // Capacities 1024, 0 and 1 are tried in turn; every capacity must give the first capacity's
    // dictionary.
    for (std::size_t capacity : {std::size_t(1024), std::size_t(0), std::size_t(1)}) {
      auto doc = PDFDocument::new_with_cache(data, "user", capacity);
      ASSERT_TRUE(doc.has_value()) << doc.error().message();
      const PDFObject* encrypt = nullptr;
      // The first trailer that has /Encrypt supplies the reference; the loop stops there.
      const std::vector<PDFDict> trailers = (*doc)->get_trailers();
      for (const PDFDict& trailer : trailers) {
        if (const PDFObject* e = dict_get(trailer, "Encrypt")) {
          encrypt = e;
          break;
        }
      }
      ASSERT_NE(encrypt, nullptr);
      const PDFObject ref = *encrypt;
      // The dictionary must be indirect, so resolving it really goes through the object store and
      // the cache.
      ASSERT_TRUE(ref.is_ref());
      const PDFObject first = (*doc)->resolve(ref).value();
      // Fetch every other object, then the dictionary again.
      for (std::uint32_t objid : (*doc)->get_objids()) (void)(*doc)->getobj(objid);
      EXPECT_EQ((*doc)->resolve(ref).value(), first) << "capacity " << capacity;
      // The first capacity's dictionary becomes the reference for the later ones.
      if (!reference) reference = first;
      EXPECT_EQ(first, *reference) << "capacity " << capacity;
      // The stored /O is the file's own: 32 bytes up to revision 4, 48 for AES-256.
      const Bytes* o = dict_get(*first.dict_if(), "O")->string_if();
      ASSERT_NE(o, nullptr);
      EXPECT_TRUE(o->size() == 32 || o->size() == 48) << o->size();
    }
  }
}

// A password that matches neither user nor owner makes opening fail, with this exact message.
TEST(Encrypted, WrongPasswordFailsToOpen) {
  auto doc = PDFDocument::new_with_cache(
      testing::read_file(testing::fixture("strings-aes128-objstm.pdf")), "wrong", 1024);
  ASSERT_FALSE(doc.has_value());
  EXPECT_EQ(doc.error().message(), "encryption error: Incorrect password");
}

// Writes each byte as two lowercase hex digits, high nibble first, inside angle brackets: bytes
// 0x8f 0x13 give "<8f13>", and no bytes give "<>".
std::string hex_string(ByteView bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "<";
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out + ">";
}

// The /Encrypt dictionary's syntax, every value direct except where `cf` is given for /CF.
std::string encrypt_syntax(const PDFDict& d, const std::string& cf = "") {
  // Entries come out in the dictionary's own order, one " /Key value" each.
  std::string out = "<<";
  for (const auto& [key, value] : d) {
    out += " /" + key + " ";
    // A non-empty cf replaces the /CF value verbatim, which is how the tests put a reference or a
    // chain where the dictionary was.
    if (key == "CF" && !cf.empty()) {
      out += cf;
    } else if (const Bytes* bytes = value.string_if()) {
      out += hex_string(*bytes);
    } else if (const std::string* name = value.name_if()) {
      out += "/" + *name;
    } else if (const std::int64_t* n = value.int_if()) {
      out += std::to_string(*n);
    } else if (const PDFDict* filters = value.dict_if()) {
      out += "<<";
      for (const auto& [filter, entries] : *filters) {
        out += " /" + filter + " << /CFM /" + *dict_get(*entries.dict_if(), "CFM")->name_if() +
               " >>";
      }
      out += " >>";
    }
  }
  return out + " >>";
}

constexpr std::string_view kText = "BT /F1 12 Tf 72 700 Td (Hello attachments) Tj ET";

// One page showing kText, an embedded file (object 6) holding `attachment`, the /Encrypt
// dictionary as object 20, and `more` objects after it.
std::string encrypted_file(const std::string& encrypt, std::string_view content,
                           std::string_view attachment,
                           const std::vector<std::pair<std::uint32_t, std::string>>& more = {}) {
  testing::PdfWriter w;
  // The catalog reaches the attachment through object 8, the embedded-files name tree.
  w.object(1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles 8 0 R >> >>");
  w.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
              "/Resources << /Font << /F1 5 0 R >> >> >>");
  // The content bytes are written as given, with no extra dictionary entries; callers pass already
  // enciphered bytes when the file must decipher them.
  w.stream(4, "", content);
  w.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  w.stream(6, "/Type /EmbeddedFile", attachment);
  w.object(7, "<< /Type /Filespec /EF << /F 6 0 R >> >>");
  // A name tree with one entry, named by the one-byte string <61>, pointing at filespec 7.
  w.object(8, "<< /Names [<61> 7 0 R] >>");
  w.object(20, encrypt);
  for (const auto& [num, body] : more) w.object(num, body);
  // Both /ID entries are the default Rc4Spec docid, the same one the key derivation below takes,
  // so a key computed here matches the file's.
  return w.finish("/Root 1 0 R /Encrypt 20 0 R /ID [" + hex_string(Rc4Spec{}.docid) + " " +
                  hex_string(Rc4Spec{}.docid) + "]");
}

// A failed extraction becomes text carrying the error message, so the equality check prints the
// reason.
std::string page_text(const PDFDocument::Ptr& doc) {
  auto text = extract_text_with_document(doc, ExtractOptions{});
  return text ? *text : "error: " + text.error().message();
}

TEST(Encrypted, CryptFiltersGivenAsReferences) {
  const Rc4Spec spec{.v = 4, .r = 4};
  // A revision 4 RC4 dictionary; its /O is used below to compute the file key.
  const PDFDict encrypt = testing::make_rc4_encrypt(spec);
  // n = 16 asks for a 16-byte key; /U is left empty since only the key, not a password check, is
  // computed here.
  const standard_key::KeyInputs in{.r = 4, .n = 16, .o = *dict_get(encrypt, "O")->string_if(),
                                   .u = {}, .p = spec.p, .docid = spec.docid};
  const Bytes key = standard_key::compute_encryption_key(in, as_bytes(spec.user));
  // RC4 is symmetric, so running it over kText with the key for object 4, generation 0 gives the
  // enciphered bytes that the file must decipher back to kText.
  const Bytes content = standard_key::decrypt_rc4(key, 4, 0, as_bytes(kText));
  struct Case {
    const char* what;
    std::string cf;
    std::vector<std::pair<std::uint32_t, std::string>> more;
  };
  // Each case moves a different part of the crypt filter behind references; in the chain case, 21
  // points at 23, which holds /StdCF as reference 22.
  const Case cases[] = {
      {"direct", "", {}},
      {"/CF a reference", "21 0 R", {{21, "<< /StdCF << /CFM /V2 >> >>"}}},
      {"the filter a reference", "<< /StdCF 22 0 R >>", {{22, "<< /CFM /V2 /Length 16 >>"}}},
      {"both, through a chain", "21 0 R",
       {{21, "23 0 R"}, {23, "<< /StdCF 22 0 R >>"}, {22, "<< /CFM /V2 >>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = encrypted_file(encrypt_syntax(encrypt, c.cf),
                                            std::string(as_chars(content)), "x", c.more);
    // Both without and with a cache, so resolving the references cannot rely on objects already
    // cached.
    for (std::size_t cache : {0u, 1024u}) {
      auto doc = PDFDocument::new_with_cache(as_bytes(file), "user", cache);
      ASSERT_TRUE(doc.has_value()) << doc.error().message();
      auto page = PDFPage::get_page_by_index(**doc, 0);
      ASSERT_TRUE(page.has_value());
      const auto contents = PDFPage::get_contents(*page, **doc);
      ASSERT_EQ(contents.size(), 1u);
      EXPECT_EQ(testing::bytes_text(contents[0]), kText);
      EXPECT_EQ(page_text(*doc), "Hello attachments\n\n\f");
    }
  }
  // A reference that leads nowhere is still no crypt filter.
  const std::string broken = encrypted_file(encrypt_syntax(encrypt, "<< /StdCF 99 0 R >>"),
                                            std::string(as_chars(content)), "x");
  // /StdCF points at object 99, which the file does not define, so opening fails instead of going
  // on without a filter.
  auto doc = PDFDocument::new_with_cache(as_bytes(broken), "user", 1024);
  ASSERT_FALSE(doc.has_value());
  EXPECT_EQ(doc.error().message(), "encryption error: Crypt filter 'StdCF' not found in CF");
}

TEST(Encrypted, OnlyTheAttachmentsEnciphered) {
  // The leading bytes are not printable text, so any deciphering or decoding applied to them would
  // change the comparison.
  const std::string secret = "\x8f\x13 enciphered attachment bytes";
  // An AESV2 dictionary at revision 4 and an AES-256 one at revision 6 are each given the same
  // overrides.
  std::vector<std::pair<const char*, PDFDict>> dictionaries = {
      {"revision 4", testing::make_rc4_encrypt(Rc4Spec{.v = 4, .r = 4, .cfm = "AESV2"})},
      {"revision 6", testing::make_aes256_encrypt(testing::Aes256Spec{})},
  };
  for (auto& [what, encrypt] : dictionaries) {
    SCOPED_TRACE(what);
    // Identity for strings and streams leaves page content and strings stored as plain text; only
    // /EFF names the StdCF filter.
    encrypt["StmF"] = PDFObject::name("Identity");
    encrypt["StrF"] = PDFObject::name("Identity");
    encrypt["EFF"] = PDFObject::name("StdCF");
    const std::string file = encrypted_file(encrypt_syntax(encrypt), kText, secret);
    // Every one of these passwords, the empty one included, is expected to open the file; only
    // "wrong", tried below, is refused.
    for (const char* password : {"", "user", "owner"}) {
      auto doc = PDFDocument::new_with_cache(as_bytes(file), password, 1024);
      ASSERT_TRUE(doc.has_value()) << password << ": " << doc.error().message();
      EXPECT_EQ(page_text(*doc), "Hello attachments\n\n\f");
      // The attachment is not deciphered: its bytes stay as stored.
      auto attachment = (*doc)->getobj(6);
      ASSERT_TRUE(attachment && attachment->stream_if());
      EXPECT_EQ(testing::bytes_text((*doc)->decode_stream(*attachment->stream_if()).value()),
                secret);
    }
    auto wrong = PDFDocument::new_with_cache(as_bytes(file), "wrong", 1024);
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().message(), "encryption error: Incorrect password");
  }
}

}  // namespace
}  // namespace veltrin
