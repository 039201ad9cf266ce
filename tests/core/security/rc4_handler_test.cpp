// Revisions 2 to 4: key lengths, the /U comparison, passwords and the per-object methods.
#include <gtest/gtest.h>

#include <string>

#include "core/codec/aes.hpp"
#include "core/codec/digest.hpp"
#include "core/document/security/handler_v2.hpp"
#include "encrypt_builder.hpp"

namespace veltrin {
namespace {

using testing::hex;
using testing::Rc4Spec;

std::span<const Bytes> id_of(const Rc4Spec& s) { return {&s.docid, 1}; }

// Each row builds an /Encrypt dictionary for the given V, R and /Length and opens it with both
// passwords; key_bytes is both what the builder derives the key with and the size the handler's
// key must have. Revision 4 rows are checked through the V4 type. The others go through the V2
// type, whose length() must report /Length capped at 128, so 200 gives 128 and -1 stays -1.
TEST(Rc4Handler, KeyLengthFollowsRevisionAndLength) {
  struct Case {
    std::int64_t v, r, length;
    std::size_t key_bytes;
  };
  // Non-multiples of 8 round down to whole bytes: 41 bits give 41 / 8 = 5 bytes, 39 give 4, and 8
  // give 1.
  const Case cases[] = {
      {1, 2, 40, 5},   {1, 2, 128, 5}, {1, 2, -1, 5},   // revision 2 ignores /Length
      {2, 3, 128, 16}, {2, 3, 200, 16},                 // capped at 128 bits
      {2, 3, 41, 5},   {2, 3, 40, 5},   {2, 3, 8, 1},  {2, 3, 39, 4},  // short keys still work
      {4, 4, 7, 16},   {4, 4, 256, 16},                 // revision 4 ignores /Length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "V" << c.v << " R" << c.r << " /Length " << c.length);
    const Rc4Spec spec{.v = c.v, .r = c.r, .length = c.length, .key_bytes = c.key_bytes};
    const PDFDict d = testing::make_rc4_encrypt(spec);
    for (const char* password : {"user", "owner"}) {
      // The selector picks the handler class from V and R; on failure, the error message is
      // printed with the password that was tried.
      auto h = create_security_handler(d, id_of(spec), password);
      ASSERT_TRUE(h.has_value()) << password << ": " << h.error().message();
      if (c.v == 4) {
        EXPECT_EQ(dynamic_cast<const PDFStandardSecurityHandlerV4&>(**h).key().size(),
                  c.key_bytes);
      } else {
        const auto& v2 = dynamic_cast<const PDFStandardSecurityHandlerV2&>(**h);
        EXPECT_EQ(v2.key().size(), c.key_bytes);
        EXPECT_EQ(v2.length(), std::min<std::int64_t>(c.length, 128));
      }
      // Every key size gives a usable per-object cipher.
      EXPECT_EQ((*h)->decrypt_string(3, 0, Bytes(5)).size(), 5u);
    }
  }
}

// Each row keeps a prefix of the correct /U and appends junk, then checks whether the file still
// opens. Revision 2 needs all 32 bytes equal and nothing more, so 31 bytes fail and so do 33.
// Revisions 3 and 4 compare only the first 16 bytes, so 15 fail while any extra bytes after 16 are
// ignored.
TEST(Rc4Handler, UserEntryComparison) {
  struct Case {
    std::int64_t r;
    std::size_t keep;  // bytes of the correct /U kept
    std::size_t pad;   // bytes of junk appended after them
    bool opens;
  };
  const Case cases[] = {
      {2, 32, 0, true}, {2, 31, 0, false}, {2, 32, 1, false},  // exactly 32 equal bytes
      {3, 16, 0, true}, {3, 15, 0, false}, {3, 16, 16, true},  // the first 16 count
      {4, 16, 0, true}, {4, 15, 0, false}, {4, 16, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "R" << c.r << " keep " << c.keep << " pad " << c.pad);
    // V follows from R (2 gives 1, 3 gives 2, 4 gives 4), and revision 2 uses a 5-byte key while
    // the others use 16 bytes.
    const Rc4Spec spec{.v = c.r == 2 ? 1 : c.r == 3 ? 2 : 4, .r = c.r,
                       .key_bytes = c.r == 2 ? 5u : 16u};
    PDFDict d = testing::make_rc4_encrypt(spec);
    Bytes u = *d["U"].string_if();
    u.resize(c.keep);
    u.insert(u.end(), c.pad, 0xEE);
    d["U"] = PDFObject::string(u);
    EXPECT_EQ(create_security_handler(d, id_of(spec), "user").has_value(), c.opens);
    // The owner password ends in the same user check.
    EXPECT_EQ(create_security_handler(d, id_of(spec), "owner").has_value(), c.opens);
  }
}

// Builds each dictionary with one user password and opens it with another, under revisions 2 and
// 3. Passwords longer than 32 bytes are cut, so a 35-byte password opens with any text after its
// first 32 bytes, but 31 bytes do not match. Password bytes are used as given: the single byte
// 0xE4 and the UTF-8 form of the same letter are different passwords.
TEST(Rc4Handler, PasswordBytes) {
  const std::string long_password = "0123456789abcdef0123456789abcdefXYZ";  // 35 bytes
  struct Case {
    const char* name;
    std::string built_with;
    std::string opened_with;
    bool opens;
  };
  const Case cases[] = {
      {"cut to 32 bytes", long_password, long_password.substr(0, 32) + "other", true},
      {"32 bytes are not 31", long_password, long_password.substr(0, 31), false},
      {"non-ASCII as UTF-8", "p\u00E4ss", "p\u00E4ss", true},
      {"not converted to PDFDocEncoding", "p\xE4ss", "p\u00E4ss", false},
      {"empty user password", "", "", true},
      {"empty is not a space", "", " ", false},
  };
  for (const Case& c : cases) {
    for (std::int64_t r : {2, 3}) {
      const Rc4Spec spec{.v = r - 1, .r = r, .key_bytes = r == 2 ? 5u : 16u,
                         .user = c.built_with};
      const PDFDict d = testing::make_rc4_encrypt(spec);
      EXPECT_EQ(create_security_handler(d, id_of(spec), c.opened_with).has_value(), c.opens)
          << c.name << " R" << r;
    }
  }
}

// An empty span opens a dictionary built with an empty identifier, while a one-byte identifier
// changes the derived key and the user check fails, so an absent identifier behaves exactly like
// an empty one.
TEST(Rc4Handler, MissingIdentifierMeansAnEmptyOne) {
  const Rc4Spec spec{.docid = {}};
  const PDFDict d = testing::make_rc4_encrypt(spec);
  EXPECT_TRUE(create_security_handler(d, {}, "user").has_value());
  const Bytes some_id = hex("01");
  EXPECT_FALSE(create_security_handler(d, {&some_id, 1}, "user").has_value());
}

// The AES-128 key of one object, as revision 4 derives it.
Bytes object_aes_key(const Bytes& file_key, std::uint32_t objid, std::uint16_t genno) {
  // The suffix holds the low three bytes of the object number and the low two bytes of the
  // generation, least significant first, then four fixed bytes. For example, object 7, generation
  // 1 gives 07 00 00 01 00 before the fixed bytes.
  const Bytes suffix = {static_cast<std::uint8_t>(objid), static_cast<std::uint8_t>(objid >> 8),
                        static_cast<std::uint8_t>(objid >> 16), static_cast<std::uint8_t>(genno),
                        static_cast<std::uint8_t>(genno >> 8), 's', 'A', 'l', 'T'};
  // The MD5 of the file key followed by the suffix is the 16-byte object key.
  const auto d = md5({file_key, suffix});
  return Bytes(d.begin(), d.end());
}

// The test enciphers with its own key derivation, so the handler's AES-128 path is checked against
// independently built data.
TEST(Rc4Handler, Aes128Data) {
  const Rc4Spec spec{.v = 4, .r = 4, .cfm = "AESV2"};
  auto h = PDFStandardSecurityHandlerV4::create(testing::make_rc4_encrypt(spec), id_of(spec),
                                                "user");
  ASSERT_TRUE(h.has_value());
  const Bytes iv = hex("000102030405060708090a0b0c0d0e0f");
  const Bytes key = object_aes_key(h->key(), 7, 1);
  // Each enciphered value is the 16-byte IV followed by the CBC output.
  auto enciphered = [&](const Bytes& plain) {
    Bytes out = iv;
    const Bytes body = aes_cbc_encrypt(key, iv, plain);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  // The message is exactly one block, so valid padding is a whole extra block of sixteen 0x10
  // bytes. bad_padding ends in 0x00 instead, which is not a valid pad count.
  Bytes message = testing::bytes_of("sixteen bytes!!!");
  Bytes padded = message;
  padded.insert(padded.end(), 16, 0x10);
  Bytes bad_padding = message;
  bad_padding.insert(bad_padding.end(), 15, 0x10);
  bad_padding.push_back(0x00);
  // The five extra bytes after the whole blocks form a partial block.
  Bytes with_tail = enciphered(padded);
  with_tail.insert(with_tail.end(), {1, 2, 3, 4, 5});

  struct Case {
    const char* name;
    Bytes data;
    Bytes expected;
  };
  // Data shorter than one block comes back unchanged, and the IV alone or a block of pure padding
  // yields nothing. A wrong final pad byte leaves all decrypted bytes, padding included, in place,
  // and a trailing partial block is ignored.
  const Case cases[] = {
      {"10 bytes come back unchanged", Bytes(10, 0x61), Bytes(10, 0x61)},
      {"the IV alone gives nothing", iv, {}},
      {"a block of padding gives nothing", enciphered(Bytes(16, 0x10)), {}},
      {"valid padding is removed", enciphered(padded), message},
      {"invalid padding is kept", enciphered(bad_padding), bad_padding},
      {"a partial last block is dropped", with_tail, message},
  };
  for (const Case& c : cases) {
    // Strings and streams follow the same rules.
    EXPECT_EQ(h->decrypt_string(7, 1, c.data), c.expected) << c.name;
    EXPECT_EQ(h->decrypt_stream(7, 1, c.data, PDFDict{}), c.expected) << c.name;
  }
}

// Under revision 4, the method comes from the crypt filter: V2 and AESV2 change data, while AESV3
// and a filter with no /CFM leave it as it is. Without /StmF, strings still change but no stream
// does. /EncryptMetadata false spares only streams whose /Type is the name Metadata.
TEST(Rc4Handler, Revision4MethodsAndMetadata) {
  const Bytes data = testing::bytes_of("some enciphered-looking bytes, 35 b");
  const PDFDict metadata{{"Type", PDFObject::name("Metadata")}};
  const PDFDict not_a_name{{"Type", PDFObject::string("Metadata")}};
  struct Case {
    const char* name;
    std::string cfm;  // "" removes /CFM
    bool drop_stmf;
    bool encrypt_metadata;
    bool strings_change, streams_change, metadata_changes;
  };
  const Case cases[] = {
      {"RC4 filter", "V2", false, true, true, true, true},
      {"AES-128 filter", "AESV2", false, true, true, true, true},
      {"AES-256 filter under revision 4", "AESV3", false, true, false, false, false},
      {"filter without /CFM", "", false, true, false, false, false},
      {"no /StmF", "V2", true, true, true, false, false},
      {"/EncryptMetadata false", "V2", false, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rc4Spec spec{.v = 4, .r = 4, .encrypt_metadata = c.encrypt_metadata,
                 .cfm = c.cfm.empty() ? "V2" : c.cfm};
    PDFDict d = testing::make_rc4_encrypt(spec);
    // Replaces /CF with a StdCF entry whose dictionary is empty, so the filter has no /CFM at all.
    if (c.cfm.empty()) {
      d["CF"] = PDFObject::dict(PDFDict{{"StdCF", PDFObject::dict(PDFDict{})}});
    }
    if (c.drop_stmf) d.erase("StmF");
    auto h = PDFStandardSecurityHandlerV4::create(d, id_of(spec), "user");
    ASSERT_TRUE(h.has_value()) << h.error().message();
    EXPECT_EQ(h->decrypt_string(5, 0, data) != data, c.strings_change);
    EXPECT_EQ(h->decrypt_stream(5, 0, data, PDFDict{}) != data, c.streams_change);
    EXPECT_EQ(h->decrypt_stream(5, 0, data, metadata) != data, c.metadata_changes);
    // Only a /Type name exempts a stream.
    EXPECT_EQ(h->decrypt_stream(5, 0, data, not_a_name), h->decrypt_stream(5, 0, data, {}));
  }
}

// An integer /EncryptMetadata counts as true, so the key the builder derived with metadata
// encrypted still matches. A real boolean false changes the derivation, and the password check
// then fails.
TEST(Rc4Handler, EncryptMetadataOfAnotherKindCountsAsTrue) {
  const Rc4Spec spec{.v = 4, .r = 4};
  PDFDict d = testing::make_rc4_encrypt(spec);  // key derived with metadata encrypted
  d["EncryptMetadata"] = PDFObject::integer(0);
  auto h = PDFStandardSecurityHandlerV4::create(d, id_of(spec), "user");
  ASSERT_TRUE(h.has_value());
  EXPECT_TRUE(h->encrypt_metadata());
  d["EncryptMetadata"] = PDFObject::boolean(false);  // now the derived key no longer matches
  EXPECT_FALSE(PDFStandardSecurityHandlerV4::create(d, id_of(spec), "user").has_value());
}

}  // namespace
}  // namespace veltrin
