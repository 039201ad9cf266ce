// Revisions 5 and 6: password preparation, the owner-first order and the AES-256 methods.
#include <gtest/gtest.h>

#include <string>

#include "core/document/security/handler_v5.hpp"
#include "encrypt_builder.hpp"

namespace veltrin {
namespace {

using testing::Aes256Spec;
using testing::bytes_of;
using testing::hex;

// Each case builds the dictionary from the already prepared bytes `built_with` and opens it with
// the raw `opened_with`, so the file opens only when the handler's preparation of `opened_with`
// under revision `r` yields exactly those bytes. For example, 200 'p' characters are cut to 127
// bytes, so a dictionary built from 126 of them refuses the same password.
TEST(Aes256Handler, PasswordPreparation) {
  const std::string long_ascii(200, 'p');
  // A cut at 127 bytes keeps only the first byte of the two-byte UTF-8 é, so the hashed bytes end
  // in an incomplete character.
  const std::string cut_inside = std::string(126, 'a') + "\u00E9";  // 128 bytes
  const std::string bell = std::string("a\x07") + "b";  // SASLprep refuses U+0007
  struct Case {
    const char* name;
    std::int64_t r;
    Bytes built_with;  // the bytes the hash took
    std::string opened_with;
    bool opens;
  };
  const Case cases[] = {
      {"revision 6 maps a no-break space to a space", 6, bytes_of("a b"), "a\u00A0b", true},
      {"revision 5 keeps the no-break space", 5, bytes_of("a b"), "a\u00A0b", false},
      {"revision 5 hashes the UTF-8 bytes", 5, bytes_of("a\u00A0b"), "a\u00A0b", true},
      {"revision 6 normalises to NFKC", 6, bytes_of("IX"), "\u2168", true},
      {"revision 6 drops characters mapped to nothing", 6, bytes_of("ab"), "a\u00ADb", true},
      {"refused by SASLprep: raw bytes hashed", 6, bytes_of(bell), bell, true},
      {"revision 6 cuts at 127 bytes", 6, bytes_of(long_ascii.substr(0, 127)), long_ascii, true},
      {"revision 5 cuts at 127 bytes", 5, bytes_of(long_ascii.substr(0, 127)), long_ascii, true},
      {"the cut may split a character", 6, bytes_of(cut_inside.substr(0, 127)), cut_inside,
       true},
      {"127 bytes are not 126", 6, bytes_of(long_ascii.substr(0, 126)), long_ascii, false},
      {"empty password", 6, {}, "", true},
  };
  for (const Case& c : cases) {
    // The builder hashes `built_with` as given, so only the opening side applies preparation.
    const PDFDict d = testing::make_aes256_encrypt(Aes256Spec{.r = c.r, .user = c.built_with});
    // No file identifier is passed, since revisions 5 and 6 do not need one.
    auto h = create_security_handler(d, {}, c.opened_with);
    EXPECT_EQ(h.has_value(), c.opens) << c.name;
  }
}

// The two file keys differ, so the key a handler returns shows which entry opened the file. When
// one password matches both entries, the owner key must win. With distinct passwords, "user" still
// yields the user key.
TEST(Aes256Handler, OwnerPasswordIsTriedFirst) {
  const Bytes user_key = hex("aa00000000000000000000000000000000000000000000000000000000000001");
  const Bytes owner_key = hex("bb00000000000000000000000000000000000000000000000000000000000002");
  for (std::int64_t r : {5, 6}) {
    const PDFDict same = testing::make_aes256_encrypt(Aes256Spec{
        .r = r, .user = bytes_of("same"), .owner = bytes_of("same"),
        .user_file_key = user_key, .owner_file_key = owner_key});
    auto both = PDFStandardSecurityHandlerV5::create(same, {}, "same");
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->key(), owner_key) << "R" << r;

    const PDFDict distinct = testing::make_aes256_encrypt(
        Aes256Spec{.r = r, .user_file_key = user_key, .owner_file_key = owner_key});
    auto as_user = PDFStandardSecurityHandlerV5::create(distinct, {}, "user");
    ASSERT_TRUE(as_user.has_value());
    EXPECT_EQ(as_user->key(), user_key) << "R" << r;
  }
}

// Opening still succeeds with /P missing, a /Perms of the wrong size and a negative /Length, so
// none of these is checked when the handler is created. A two-byte identifier is also accepted.
TEST(Aes256Handler, EntriesItDoesNotRead) {
  PDFDict d = testing::make_aes256_encrypt(Aes256Spec{});
  d.erase("P");
  d["Perms"] = PDFObject::string("not sixteen bytes");
  d["Length"] = PDFObject::integer(-5);
  const Bytes id = hex("0102");
  EXPECT_TRUE(create_security_handler(d, {&id, 1}, "user").has_value());
  d.erase("Perms");
  EXPECT_TRUE(create_security_handler(d, {}, "owner").has_value());
}

// The owner entry is extended to 127 bytes with 0x77. Only bytes 0 to 31 (hash), 32 to 39
// (validation salt) and 40 to 47 (key salt) are taken, and the owner password still opens the
// file.
TEST(Aes256Handler, LongOwnerEntryUsesItsFirst48Bytes) {
  PDFDict d = testing::make_aes256_encrypt(Aes256Spec{});
  Bytes o = *d["O"].string_if();
  o.resize(127, 0x77);
  d["O"] = PDFObject::string(o);
  auto h = PDFStandardSecurityHandlerV5::create(d, {}, "owner");
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->o_hash(), Bytes(o.begin(), o.begin() + 32));
  EXPECT_EQ(h->o_validation_salt(), Bytes(o.begin() + 32, o.begin() + 40));
  EXPECT_EQ(h->o_key_salt(), Bytes(o.begin() + 40, o.begin() + 48));
}

// One ciphertext, the IV followed by a single CBC block, is run through each crypt filter method,
// both as a string and as a stream, with and without /Type Metadata.
TEST(Aes256Handler, Methods) {
  const Aes256Spec spec;
  const Bytes iv = hex("0f0e0d0c0b0a09080706050403020100");
  // The message is 13 bytes, so three 0x03 bytes make one 16-byte block.
  const Bytes message = bytes_of("thirteen byte");  // padded with three 0x03
  Bytes padded = message;
  padded.insert(padded.end(), 3, 0x03);
  // The helper enciphers under a zero IV; XORing `iv` into the first block gives the ciphertext
  // under `iv` instead.
  Bytes enciphered = iv;
  Bytes plain_under_iv = padded;
  for (std::size_t k = 0; k < 16; ++k) plain_under_iv[k] ^= iv[k];
  const Bytes under_iv = testing::aes256_cbc_encrypt_zero_iv(spec.user_file_key, plain_under_iv);
  enciphered.insert(enciphered.end(), under_iv.begin(), under_iv.end());
  Bytes with_tail = enciphered;
  // The three extra bytes form a partial block after the real one.
  with_tail.insert(with_tail.end(), {9, 9, 9});

  const PDFDict metadata{{"Type", PDFObject::name("Metadata")}};
  struct Case {
    const char* name;
    const char* cfm;
    bool encrypt_metadata;
    Bytes data;
    Bytes string_result, stream_result, metadata_result;
  };
  // Data shorter than one IV is returned unchanged, while the IV alone deciphers to nothing. V2
  // and AESV2 under this handler return the data unchanged. With /EncryptMetadata false, only the
  // metadata stream stays enciphered.
  const Case cases[] = {
      {"AES-256", "AESV3", true, enciphered, message, message, message},
      {"partial last block dropped", "AESV3", true, with_tail, message, message, message},
      {"10 bytes unchanged", "AESV3", true, Bytes(10, 1), Bytes(10, 1), Bytes(10, 1),
       Bytes(10, 1)},
      {"the IV alone gives nothing", "AESV3", true, iv, {}, {}, {}},
      {"RC4 filter deciphers nothing", "V2", true, enciphered, enciphered, enciphered,
       enciphered},
      {"AES-128 filter deciphers nothing", "AESV2", true, enciphered, enciphered, enciphered,
       enciphered},
      {"metadata in clear", "AESV3", false, enciphered, message, message, enciphered},
  };
  for (const Case& c : cases) {
    PDFDict d = testing::make_aes256_encrypt(spec);
    // Only the method of StdCF is replaced; /StmF and /StrF still name StdCF.
    d["CF"] = PDFObject::dict(
        PDFDict{{"StdCF", PDFObject::dict(PDFDict{{"CFM", PDFObject::name(c.cfm)}})}});
    if (!c.encrypt_metadata) d["EncryptMetadata"] = PDFObject::boolean(false);
    auto h = PDFStandardSecurityHandlerV5::create(d, {}, "user");
    ASSERT_TRUE(h.has_value()) << c.name;
    // The ciphertext was made under the file key alone, so object 1 generation 0 is deciphered
    // with that key unchanged.
    EXPECT_EQ(h->decrypt_string(1, 0, c.data), c.string_result) << c.name;
    EXPECT_EQ(h->decrypt_stream(1, 0, c.data, PDFDict{}), c.stream_result) << c.name;
    EXPECT_EQ(h->decrypt_stream(1, 0, c.data, metadata), c.metadata_result) << c.name;
  }
}

// /StmF and /StrF are resolved separately. Removing /StmF leaves streams as they are, while
// strings of the same 48 bytes are still deciphered.
TEST(Aes256Handler, StringsAndStreamsFollowTheirOwnFilter) {
  PDFDict d = testing::make_aes256_encrypt(Aes256Spec{});
  d.erase("StmF");  // streams fall back to Identity, strings keep AES-256
  auto h = PDFStandardSecurityHandlerV5::create(d, {}, "user");
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->stmf(), CryptMethod::Identity);
  EXPECT_EQ(h->strf(), CryptMethod::AESV3);
  const Bytes data(48, 0x42);
  EXPECT_EQ(h->decrypt_stream(1, 0, data, PDFDict{}), data);
  EXPECT_NE(h->decrypt_string(1, 0, data), data);
}

}  // namespace
}  // namespace veltrin
