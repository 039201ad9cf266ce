/*
 * Checks the RC4 and AES-CBC codecs that the security handlers build on. RC4 is tested against
 * known key streams and deciphering by a fresh state, and its state is shown to carry over when
 * one message is processed in two calls. AES-CBC is checked with NIST vectors: deciphering covers
 * 128- and 256-bit keys, while enciphering is shown only with a 128-bit key. A partial final block
 * is dropped rather than processed. Death tests pin the key and IV size preconditions, and
 * unpad_aes is shown to strip only well-formed padding while returning a view into its input.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/codec/aes.hpp"
#include "core/codec/arcfour.hpp"
#include "encrypt_builder.hpp"

namespace veltrin {
namespace {

using testing::bytes_of;
using testing::hex;

// Each case enciphers with one Arcfour and deciphers with a second one built from the same key, so
// both directions start from the same schedule.
TEST(Arcfour, KnownAnswers) {
  struct Case {
    Bytes key;
    Bytes plain;
    const char* cipher;
  };
  Bytes key256;
  // The 256-byte key holds the values 0 to 255 in order.
  for (int k = 0; k < 256; ++k) key256.push_back(static_cast<std::uint8_t>(k));
  const Case cases[] = {
      {bytes_of("Key"), bytes_of("Plaintext"), "bbf316e8d940af0ad3"},
      {bytes_of("Wiki"), bytes_of("pedia"), "1021bf0420"},
      {bytes_of("Secret"), bytes_of("Attack at dawn"), "4543cb48deea40ac797757fb1333"},
      // 40-bit key, first key-stream bytes.
      {hex("0102030405"), Bytes(16), "b2396305f03dc027ccc3524a0a1118a8"},
      {hex("000102030405060708090a0b0c0d0e0f"), Bytes(8), "e99c40f947e219cc"},
      // The longest key: every key byte used exactly once by the schedule.
      {key256, Bytes(8), "5e2eb7b20d86864f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Arcfour(c.key).process(c.plain), hex(c.cipher)) << c.cipher;
    // Deciphering is enciphering with a fresh state.
    EXPECT_EQ(Arcfour(c.key).process(hex(c.cipher)), c.plain) << c.cipher;
  }
}

// Splitting at byte 7 must give the same output, permutation and both indices as a single call,
// which shows that `process` keeps all of its state in the object between calls.
TEST(Arcfour, StateCarriesOverBetweenCalls) {
  const Bytes data = bytes_of("a message split at an odd place, then finished");
  Arcfour whole(bytes_of("Secret"));
  const Bytes expected = whole.process(data);
  Arcfour split(bytes_of("Secret"));
  Bytes got = split.process(ByteView(data).first(7));
  const Bytes rest = split.process(ByteView(data).subspan(7));
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(split.state(), whole.state());
  EXPECT_EQ(split.i(), whole.i());
  EXPECT_EQ(split.j(), whole.j());
}

// An empty key and a 257-byte key both abort with the same message.
TEST(ArcfourDeathTest, KeyLengthIsAPrecondition) {
  EXPECT_DEATH(Arcfour{ByteView{}}, "RC4 key must be 1-256 bytes");
  EXPECT_DEATH(Arcfour{Bytes(257)}, "RC4 key must be 1-256 bytes");
}

// NIST SP 800-38A, F.2.1 to F.2.6.
const char* const kIv = "000102030405060708090a0b0c0d0e0f";
const char* const kPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char* const kKey128 = "2b7e151628aed2a6abf7158809cf4f3c";
const char* const kCipher128 =
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
const char* const kKey256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char* const kCipher256 =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";

// Enciphering is checked only with the 128-bit key, because `aes_cbc_encrypt` dies on a 32-byte
// key.
TEST(AesCbc, NistVectors) {
  EXPECT_EQ(aes_cbc_encrypt(hex(kKey128), hex(kIv), hex(kPlain)), hex(kCipher128));
  EXPECT_EQ(aes_cbc_decrypt(hex(kKey128), hex(kIv), hex(kCipher128)), hex(kPlain));
  EXPECT_EQ(aes_cbc_decrypt(hex(kKey256), hex(kIv), hex(kCipher256)), hex(kPlain));
}

// The 64-byte ciphertext is four blocks. Adding 0, 1 or 15 stray bytes still gives exactly the 64
// plain bytes. Input under 16 bytes gives an empty result for both directions.
TEST(AesCbc, PartialTailIsDroppedNotDeciphered) {
  struct Case {
    std::size_t extra;
    std::size_t expected_size;
  };
  for (const Case c : {Case{0, 64}, Case{1, 64}, Case{15, 64}}) {
    Bytes data = hex(kCipher128);
    data.insert(data.end(), c.extra, 0xAB);
    const Bytes out = aes_cbc_decrypt(hex(kKey128), hex(kIv), data);
    ASSERT_EQ(out.size(), c.expected_size) << c.extra;
    EXPECT_EQ(out, hex(kPlain)) << c.extra;
  }
  EXPECT_TRUE(aes_cbc_decrypt(hex(kKey256), hex(kIv), Bytes(15)).empty());
  EXPECT_TRUE(aes_cbc_encrypt(hex(kKey128), hex(kIv), Bytes(15)).empty());
}

// Deciphering takes 16- or 32-byte keys, so 24 bytes fail, while enciphering takes only 16. Both
// require a 16-byte IV.
TEST(AesCbcDeathTest, SizesArePreconditions) {
  EXPECT_DEATH(aes_cbc_decrypt(Bytes(24), hex(kIv), Bytes(16)), "AES key must be 16 or 32 bytes");
  EXPECT_DEATH(aes_cbc_decrypt(hex(kKey128), Bytes(8), Bytes(16)), "AES IV must be 16 bytes");
  EXPECT_DEATH(aes_cbc_encrypt(hex(kKey256), hex(kIv), Bytes(16)),
               "AES-128 key must be 16 bytes");
  EXPECT_DEATH(aes_cbc_encrypt(hex(kKey128), Bytes(17), Bytes(16)), "AES IV must be 16 bytes");
}

// Padding is removed only when the last byte n is between 1 and 16, is no larger than the data and
// all of the last n bytes equal n. Otherwise the whole input is kept. For example, two 0x05 bytes
// claim five bytes of padding and are kept, and 32 bytes ending in a full block of 16s lose only
// that one block.
TEST(UnpadAes, RemovesOnlyValidPadding) {
  auto with_tail = [](std::size_t body, std::initializer_list<std::uint8_t> tail) {
    Bytes b(body, 0x41);
    b.insert(b.end(), tail);
    return b;
  };
  struct Case {
    const char* name;
    Bytes data;
    std::size_t kept;
  };
  const Case cases[] = {
      {"empty", {}, 0},
      {"a whole block of padding", Bytes(16, 0x10), 0},
      {"one byte of padding", with_tail(15, {0x01}), 15},
      {"three bytes of padding", with_tail(13, {0x03, 0x03, 0x03}), 13},
      {"last byte zero", with_tail(15, {0x00}), 16},
      {"last byte above 16", with_tail(15, {0x11}), 16},
      {"padding bytes that differ", with_tail(13, {0x02, 0x03, 0x03}), 16},
      {"padding longer than the data", Bytes{0x05, 0x05}, 2},
      {"a block followed by a block of padding",
       with_tail(16, {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16}), 16},
  };
  for (const Case& c : cases) {
    const ByteView out = unpad_aes(c.data);
    EXPECT_EQ(out.size(), c.kept) << c.name;
    // Equal data pointers show the result views the input instead of copying it.
    EXPECT_EQ(out.data(), c.data.data()) << c.name << ": the result views the input";
  }
}

}  // namespace
}  // namespace veltrin
