// Every refusal of the /Encrypt readers, the selector and the three handler constructors, with
// the cases that used to abort the process and now open or fail cleanly.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/document/security/handler.hpp"
#include "core/document/security/handler_v2.hpp"
#include "core/document/security/handler_v5.hpp"
#include "encrypt_builder.hpp"

namespace veltrin {
namespace {

using testing::Aes256Spec;
using testing::Rc4Spec;

// Returns a changed copy of d, so each table row alters one entry of an otherwise intact
// dictionary.
PDFDict with(PDFDict d, const std::string& key, PDFObject value) {
  d[key] = std::move(value);
  return d;
}
// Returns a copy of d with one entry removed.
PDFDict without(PDFDict d, const std::string& key) {
  d.erase(key);
  return d;
}
// The entry must exist and be a string, as the builder's dictionaries provide.
Bytes string_entry(const PDFDict& d, const std::string& key) {
  return *dict_get(d, key)->string_if();
}
// Truncates the string entry, or extends it with 0x5A bytes. For example, a 48-byte /U resized to
// 2000 gains 1952 filler bytes.
PDFObject resized(const PDFDict& d, const std::string& key, std::size_t size) {
  Bytes b = string_entry(d, key);
  b.resize(size, 0x5A);
  return PDFObject::string(b);
}

// Chooses which entry point a row calls: the (V, R) selector or one of the three constructors
// directly.
enum class Entry { Selector, V2, V4, V5 };

// The error text, or "" when the handler was built.
std::string outcome(Entry entry, const PDFDict& d, std::string_view password) {
  // Every call passes the identifier of a default Rc4Spec, the one the builders derive their keys
  // with.
  const Bytes id = Rc4Spec{}.docid;
  const std::span<const Bytes> doc_id(&id, 1);
  // Turns a result into its error message, or "" on success, so success and each refusal compare
  // as a single string.
  auto text = [](const auto& r) { return r ? std::string() : r.error().message(); };
  switch (entry) {
    case Entry::Selector:
      return text(create_security_handler(d, doc_id, password));
    case Entry::V2:
      return text(PDFStandardSecurityHandlerV2::create(d, doc_id, password));
    case Entry::V4:
      return text(PDFStandardSecurityHandlerV4::create(d, doc_id, password));
    case Entry::V5:
      return text(PDFStandardSecurityHandlerV5::create(d, doc_id, password));
  }
  // This line is reached only for a value outside the enum's four members.
  return "unreachable";
}

// Each row pairs one changed dictionary, an entry point and a password with the full expected
// message. Comparing the whole text checks the error-kind prefix as well as the detail.
TEST(EncryptRefusals, OneTableOfEveryMessage) {
  const PDFDict r3 = testing::make_rc4_encrypt(Rc4Spec{});
  const PDFDict r4 = testing::make_rc4_encrypt(Rc4Spec{.v = 4, .r = 4, .cfm = "AESV2"});
  const PDFDict r6 = testing::make_aes256_encrypt(Aes256Spec{});
  // The only filter names a method that no handler knows.
  const PDFDict cf_without_method =
      PDFDict{{"StdCF", PDFObject::dict(PDFDict{{"CFM", PDFObject::name("AESV4")}})}};

  struct Row {
    const char* name;
    Entry entry;
    PDFDict encrypt;
    const char* password;
    const char* expected;  // "" when the handler must be built
  };
  // A /V that is missing or not an integer reads as 0. A wrongly typed /R, /O, /U, /P or /UE is a
  // type error that names both types. Revision 6 wants at least 48 bytes of /O and /U and 32 bytes
  // of /OE and /UE, and refuses a 2000-byte /U. /Length values of 4, 0 and -8 fail under revision
  // 3, while longer /UE and /OE still open.
  const Row rows[] = {
      // Selection by (V, R).
      {"no /V reads as V 0", Entry::Selector, without(r3, "V"), "user",
       "encryption error: Unsupported encryption: V=0, R=3"},
      {"V 1 with R 3", Entry::Selector, with(r3, "V", PDFObject::integer(1)), "user",
       "encryption error: Unsupported encryption: V=1, R=3"},
      {"V 2 with R 2", Entry::Selector, with(r3, "R", PDFObject::integer(2)), "user",
       "encryption error: Unsupported encryption: V=2, R=2"},
      {"V 3", Entry::Selector, with(r3, "V", PDFObject::integer(3)), "user",
       "encryption error: Unsupported encryption: V=3, R=3"},
      {"V 5 with R 4", Entry::Selector, with(r6, "R", PDFObject::integer(4)), "user",
       "encryption error: Unsupported encryption: V=5, R=4"},
      {"/V as a real reads as V 0", Entry::Selector, with(r3, "V", PDFObject::real(2.0)), "user",
       "encryption error: Unsupported encryption: V=0, R=3"},
      // Required entries.
      {"missing /R", Entry::Selector, without(r3, "R"), "user",
       "encryption error: Missing R in /Encrypt"},
      {"/R as a real", Entry::Selector, with(r3, "R", PDFObject::real(3.0)), "user",
       "type error: expected int, got real"},
      {"/R as a reference", Entry::Selector, with(r3, "R", PDFObject::ref(7, 0)), "user",
       "type error: expected int, got ref"},
      {"missing /O", Entry::Selector, without(r3, "O"), "user",
       "encryption error: Missing O in /Encrypt"},
      {"/O as a reference", Entry::Selector, with(r3, "O", PDFObject::ref(9, 0)), "user",
       "type error: expected string, got ref"},
      {"missing /U", Entry::Selector, without(r4, "U"), "user",
       "encryption error: Missing U in /Encrypt"},
      {"/U as a name", Entry::Selector, with(r4, "U", PDFObject::name("U")), "user",
       "type error: expected string, got name"},
      {"missing /P", Entry::Selector, without(r3, "P"), "user",
       "encryption error: Missing P in /Encrypt"},
      {"/P as a string", Entry::Selector, with(r4, "P", PDFObject::string("x")), "user",
       "type error: expected int, got string"},
      {"missing /OE", Entry::Selector, without(r6, "OE"), "user",
       "encryption error: Missing OE in /Encrypt"},
      {"/UE as an array", Entry::Selector, with(r6, "UE", PDFObject::array({})), "user",
       "type error: expected string, got array"},
      // Revisions checked by each constructor.
      {"revision 4 given to the RC4 handler", Entry::V2, with(r3, "R", PDFObject::integer(4)),
       "user", "encryption error: Unsupported revision: R=4"},
      {"revision 3 given to the revision 4 handler", Entry::V4, r3, "user",
       "encryption error: V4 handler requires R=4, got R=3"},
      {"revision 4 given to the AES-256 handler", Entry::V5,
       with(r6, "R", PDFObject::integer(4)), "user",
       "encryption error: V5 handler requires R=5 or R=6, got R=4"},
      // Crypt filters.
      {"stream filter missing from /CF", Entry::Selector,
       with(r4, "StmF", PDFObject::name("Other")), "user",
       "encryption error: Crypt filter 'Other' not found in CF"},
      {"crypt filter that is not a dictionary", Entry::Selector,
       with(r4, "CF", PDFObject::dict(PDFDict{{"StdCF", PDFObject::name("AESV2")}})), "user",
       "encryption error: Crypt filter 'StdCF' not found in CF"},
      {"unknown method", Entry::Selector,
       with(r4, "CF", PDFObject::dict(cf_without_method)), "user",
       "encryption error: Unknown crypt filter method: AESV4"},
      {"unknown method under revision 6", Entry::Selector,
       with(r6, "CF", PDFObject::dict(cf_without_method)), "user",
       "encryption error: Unknown crypt filter method: AESV4"},
      // Sizes of the AES-256 entries.
      {"/O of 47 bytes", Entry::Selector, with(r6, "O", resized(r6, "O", 47)), "user",
       "encryption error: O value too short: 47 bytes, expected 48"},
      {"/U of 47 bytes", Entry::Selector, with(r6, "U", resized(r6, "U", 47)), "user",
       "encryption error: U value too short: 47 bytes, expected 48"},
      {"/OE of 31 bytes", Entry::Selector, with(r6, "OE", resized(r6, "OE", 31)), "user",
       "encryption error: OE value too short: 31 bytes, expected 32"},
      {"/UE of 31 bytes", Entry::Selector, with(r6, "UE", resized(r6, "UE", 31)), "user",
       "encryption error: UE value too short: 31 bytes, expected 32"},
      {"/U of 2000 bytes would stall the revision 6 hash", Entry::Selector,
       with(r6, "U", resized(r6, "U", 2000)), "user",
       "encryption error: U value too long: 2000 bytes"},
      // Passwords.
      {"wrong password, revision 3", Entry::Selector, r3, "nope",
       "encryption error: Incorrect password"},
      {"wrong password, revision 4", Entry::Selector, r4, "nope",
       "encryption error: Incorrect password"},
      {"wrong password, revision 6", Entry::Selector, r6, "nope",
       "encryption error: Incorrect password"},
      // Key lengths revision 3 cannot use (they used to abort building the cipher).
      {"revision 3, /Length 4", Entry::Selector, with(r3, "Length", PDFObject::integer(4)),
       "user", "encryption error: Invalid key length: 4"},
      {"revision 3, /Length 0", Entry::Selector, with(r3, "Length", PDFObject::integer(0)),
       "user", "encryption error: Invalid key length: 0"},
      {"revision 3, /Length -8", Entry::Selector, with(r3, "Length", PDFObject::integer(-8)),
       "user", "encryption error: Invalid key length: -8"},
      // Long wrapped keys (they used to yield a key the AES call aborted on).
      {"/UE of 48 bytes opens with the user password", Entry::Selector,
       with(r6, "UE", resized(r6, "UE", 48)), "user", ""},
      {"/OE of 40 bytes opens with the owner password", Entry::Selector,
       with(r6, "OE", resized(r6, "OE", 40)), "owner", ""},
      // The unmodified dictionaries open.
      {"revision 3 as built", Entry::Selector, r3, "owner", ""},
      {"revision 4 as built", Entry::Selector, r4, "owner", ""},
      {"revision 6 as built", Entry::Selector, r6, "owner", ""},
  };
  // The row name is printed when a message differs, since all rows share one assertion.
  for (const Row& row : rows) {
    EXPECT_EQ(outcome(row.entry, row.encrypt, row.password), row.expected) << row.name;
  }
}

// An empty /Encrypt dictionary succeeds with a null handler, so no password is checked and nothing
// is deciphered.
TEST(EncryptRefusals, EmptyDictionaryNeedsNoHandler) {
  auto h = create_security_handler(PDFDict{}, {}, "anything");
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(*h, nullptr);
}

// Padding /UE or /OE out to 33, 40, 48 or 127 bytes with filler still recovers the builder's user
// file key. This shows that only the first 32 bytes are unwrapped; a 127-byte value drops its last
// 95.
TEST(EncryptRefusals, LongWrappedKeysKeepTheirFirst32Bytes) {
  const Aes256Spec spec;
  const PDFDict r6 = testing::make_aes256_encrypt(spec);
  for (const char* key : {"UE", "OE"}) {
    for (std::size_t size : {33u, 40u, 48u, 127u}) {
      const PDFDict d = with(r6, key, resized(r6, key, size));
      // /UE is opened through the user password and /OE through the owner password, with no
      // document identifier passed.
      auto h = PDFStandardSecurityHandlerV5::create(d, {}, key == std::string("UE") ? "user"
                                                                                     : "owner");
      ASSERT_TRUE(h.has_value()) << key << " " << size;
      EXPECT_EQ(h->key(), spec.user_file_key) << key << " " << size;
    }
  }
}

}  // namespace
}  // namespace veltrin
