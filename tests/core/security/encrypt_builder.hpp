// Builds /Encrypt dictionaries for passwords of a test's choosing, so that edge cases (odd key
// lengths, long values, special passwords) can be opened without a fixture file. The key steps
// it reuses are checked against qpdf's files in fixture_test.cpp.
#pragma once

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/codec/arcfour.hpp"
#include "core/codec/digest.hpp"
#include "core/document/security/password_hash.hpp"
#include "core/document/security/standard_key.hpp"
#include "core/model/objects.hpp"

namespace veltrin::testing {

inline Bytes hex(std::string_view digits) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(digits.substr(i, 2)), nullptr,
                                                      16)));
  }
  return out;
}

inline Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Revisions 2 to 4.
struct Rc4Spec {
  std::int64_t v = 2;
  std::int64_t r = 3;
  std::int64_t length = 128;  // bits; what the key derivation uses is given by `key_bytes`
  std::size_t key_bytes = 16;
  std::string user = "user";
  std::string owner = "owner";
  std::uint32_t p = 0xFFFFFFFC;
  Bytes docid = hex("00112233445566778899aabbccddeeff");
  bool encrypt_metadata = true;
  std::string cfm = "V2";  // revision 4's crypt filter method
};

// The owner entry is the padded user password enciphered under a key from the owner password.
inline Bytes owner_value(const Rc4Spec& s) {
  auto digest = md5({standard_key::pad_password(as_bytes(s.owner))});
  if (s.r >= 3) {
    for (int k = 0; k < 50; ++k) digest = md5({digest});
  }
  const ByteView key = ByteView(digest).first(s.key_bytes);
  const auto padded = standard_key::pad_password(as_bytes(s.user));
  Bytes o(padded.begin(), padded.end());
  const int rounds = s.r == 2 ? 1 : 20;
  for (int round = 0; round < rounds; ++round) {
    Bytes k(key.begin(), key.end());
    for (auto& b : k) b ^= static_cast<std::uint8_t>(round);
    Arcfour(k).process_in_place(o);
  }
  return o;
}

inline PDFDict make_rc4_encrypt(const Rc4Spec& s) {
  const Bytes o = owner_value(s);
  standard_key::KeyInputs in{.r = s.r, .n = s.key_bytes, .o = o, .u = {}, .p = s.p,
                             .docid = s.docid, .encrypt_metadata = s.encrypt_metadata};
  const Bytes key = standard_key::compute_encryption_key(in, as_bytes(s.user));
  const Bytes u = standard_key::compute_u_value(in, key);
  PDFDict d{{"Filter", PDFObject::name("Standard")},
            {"V", PDFObject::integer(s.v)},
            {"R", PDFObject::integer(s.r)},
            {"Length", PDFObject::integer(s.length)},
            {"O", PDFObject::string(o)},
            {"U", PDFObject::string(u)},
            {"P", PDFObject::integer(static_cast<std::int32_t>(s.p))}};
  if (s.r == 4) {
    d["CF"] = PDFObject::dict(
        PDFDict{{"StdCF", PDFObject::dict(PDFDict{{"CFM", PDFObject::name(s.cfm)}})}});
    d["StmF"] = PDFObject::name("StdCF");
    d["StrF"] = PDFObject::name("StdCF");
    if (!s.encrypt_metadata) d["EncryptMetadata"] = PDFObject::boolean(false);
  }
  return d;
}

// Revisions 5 and 6. The passwords are given as the bytes the hash takes (already prepared).
struct Aes256Spec {
  std::int64_t r = 6;
  Bytes user = bytes_of("user");
  Bytes owner = bytes_of("owner");
  Bytes user_file_key = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  Bytes owner_file_key = user_file_key;  // differs only to observe which entry opened the file
};

inline Bytes aes256_cbc_encrypt_zero_iv(ByteView key, ByteView data) {
  Bytes out(data.size());
  const std::array<std::uint8_t, 16> iv{};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

inline PDFDict make_aes256_encrypt(const Aes256Spec& s) {
  auto hash = [&](ByteView pw, ByteView salt, ByteView udata) {
    return s.r == 5 ? r5_password(pw, salt, udata) : r6_password(pw, salt, udata);
  };
  const Bytes u_vs = hex("1111111111111111"), u_ks = hex("2222222222222222");
  const Bytes o_vs = hex("3333333333333333"), o_ks = hex("4444444444444444");
  Bytes u = hash(s.user, u_vs, {});
  u.insert(u.end(), u_vs.begin(), u_vs.end());
  u.insert(u.end(), u_ks.begin(), u_ks.end());
  const Bytes ue = aes256_cbc_encrypt_zero_iv(hash(s.user, u_ks, {}), s.user_file_key);
  Bytes o = hash(s.owner, o_vs, u);
  o.insert(o.end(), o_vs.begin(), o_vs.end());
  o.insert(o.end(), o_ks.begin(), o_ks.end());
  const Bytes oe = aes256_cbc_encrypt_zero_iv(hash(s.owner, o_ks, u), s.owner_file_key);
  return PDFDict{
      {"Filter", PDFObject::name("Standard")},
      {"V", PDFObject::integer(5)},
      {"R", PDFObject::integer(s.r)},
      {"Length", PDFObject::integer(256)},
      {"O", PDFObject::string(o)},
      {"U", PDFObject::string(u)},
      {"OE", PDFObject::string(oe)},
      {"UE", PDFObject::string(ue)},
      {"P", PDFObject::integer(-4)},
      {"CF", PDFObject::dict(PDFDict{
                 {"StdCF", PDFObject::dict(PDFDict{{"CFM", PDFObject::name("AESV3")}})}})},
      {"StmF", PDFObject::name("StdCF")},
      {"StrF", PDFObject::name("StdCF")},
  };
}

}  // namespace veltrin::testing
