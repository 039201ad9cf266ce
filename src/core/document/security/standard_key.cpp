/*
 * Implements the key steps of revisions 2 to 4. compute_encryption_key builds the file key from
 * the padded password and KeyInputs, and compute_u_value with verify_encryption_key checks that
 * key against /U. The authenticate functions return the key only when that check passes; the owner
 * path first deciphers /O with a key from the owner password and checks the result as a user
 * password. decrypt_rc4 and decrypt_aes128 derive a per-object key from the file key and the
 * object and generation numbers.
 */
#include "core/document/security/standard_key.hpp"

#include <algorithm>
#include <array>

#include "core/codec/aes.hpp"
#include "core/codec/arcfour.hpp"
#include "core/codec/digest.hpp"

namespace veltrin::standard_key {
namespace {

constexpr std::array<std::uint8_t, 32> kPadding = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
constexpr std::array<std::uint8_t, 4> kAesSalt = {0x73, 0x41, 0x6C, 0x54};  // "sAlT"
constexpr std::array<std::uint8_t, 4> kNoMetadataMarker = {0xFF, 0xFF, 0xFF, 0xFF};

// The rounds of revisions 3 and 4 run RC4 under the key XORed with the round number.
Bytes xor_key(ByteView key, std::uint8_t round) {
  Bytes out(key.begin(), key.end());
  for (std::uint8_t& b : out) b ^= round;
  return out;
}

// Low three bytes of objid, then low two of genno, least significant first: object 0x010203
// generation 1 gives 03 02 01 01 00.
std::array<std::uint8_t, 5> object_suffix(std::uint32_t objid, std::uint16_t genno) {
  return {static_cast<std::uint8_t>(objid), static_cast<std::uint8_t>(objid >> 8),
          static_cast<std::uint8_t>(objid >> 16), static_cast<std::uint8_t>(genno),
          static_cast<std::uint8_t>(genno >> 8)};
}

}  // namespace

std::array<std::uint8_t, 32> pad_password(ByteView password) {
  std::array<std::uint8_t, 32> out{};
  // Longer passwords are cut to 32 bytes; a 5-byte password keeps its 5 bytes and takes the first
  // 27 padding bytes.
  const std::size_t len = std::min<std::size_t>(password.size(), 32);
  std::copy_n(password.begin(), len, out.begin());
  std::copy_n(kPadding.begin(), 32 - len, out.begin() + static_cast<std::ptrdiff_t>(len));
  return out;
}

Bytes compute_encryption_key(const KeyInputs& in, ByteView password) {
  const auto padded = pad_password(password);
  // /P enters the hash as four little-endian bytes.
  const std::array<std::uint8_t, 4> p = {
      static_cast<std::uint8_t>(in.p), static_cast<std::uint8_t>(in.p >> 8),
      static_cast<std::uint8_t>(in.p >> 16), static_cast<std::uint8_t>(in.p >> 24)};
  // Only revision 4 with EncryptMetadata false adds the marker; all other cases hash nothing
  // there.
  const ByteView marker = (in.r == 4 && !in.encrypt_metadata) ? ByteView(kNoMetadataMarker)
                                                              : ByteView();
  auto digest = md5({padded, in.o, p, in.docid, marker});
  // n is capped at 16, the MD5 size, so a larger requested length still yields a 16-byte key.
  const std::size_t n = std::min<std::size_t>(in.n, digest.size());
  if (in.r >= 3) {
    // Revisions 3 and 4 rehash only the first n bytes, 50 times; revision 2 keeps the first
    // digest.
    for (int k = 0; k < 50; ++k) digest = md5({ByteView(digest).first(n)});
  }
  return Bytes(digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(n));
}

Bytes compute_u_value(const KeyInputs& in, ByteView key) {
  // Revision 2 enciphers the padding string alone, giving 32 bytes.
  if (in.r == 2) return Arcfour(key).process(kPadding);
  const auto seed = md5({kPadding, in.docid});
  Bytes value(seed.begin(), seed.end());
  // Round 0 uses the key itself; rounds 1 to 19 use the key XORed with the round number.
  for (std::uint8_t round = 0; round < 20; ++round) {
    Arcfour(round == 0 ? Bytes(key.begin(), key.end()) : xor_key(key, round))
        .process_in_place(value);
  }
  value.insert(value.end(), value.begin(), value.end());
  return value;
}

bool verify_encryption_key(const KeyInputs& in, ByteView key) {
  const Bytes expected = compute_u_value(in, key);
  if (in.r == 2) return in.u.size() == 32 && std::equal(in.u.begin(), in.u.end(), expected.begin());
  return in.u.size() >= 16 && std::equal(in.u.begin(), in.u.begin() + 16, expected.begin());
}

std::optional<Bytes> authenticate_user_password(const KeyInputs& in, ByteView password) {
  Bytes key = compute_encryption_key(in, password);
  if (!verify_encryption_key(in, key)) return std::nullopt;
  return key;
}

std::optional<Bytes> authenticate_owner_password(const KeyInputs& in, ByteView password) {
  auto digest = md5({pad_password(password)});
  if (in.r >= 3) {
    // Unlike compute_encryption_key, the rehash here runs over the full 16 bytes before the key is
    // cut to n.
    for (int k = 0; k < 50; ++k) digest = md5({digest});
  }
  const std::size_t n = std::min<std::size_t>(in.n, digest.size());
  const ByteView rc4_key = ByteView(digest).first(n);
  Bytes user_password(in.o.begin(), in.o.end());
  if (in.r == 2) {
    Arcfour(rc4_key).process_in_place(user_password);
  } else {
    // Rounds run from 19 down to 0; round 0's key is the digest unchanged, since XOR with 0 leaves
    // it as is.
    for (int round = 19; round >= 0; --round) {
      Arcfour(xor_key(rc4_key, static_cast<std::uint8_t>(round))).process_in_place(user_password);
    }
  }
  // The deciphered /O is taken as the user password, so a wrong owner password fails at the /U
  // comparison.
  return authenticate_user_password(in, user_password);
}

Bytes decrypt_rc4(ByteView key, std::uint32_t objid, std::uint16_t genno, ByteView data) {
  const auto digest = md5({key, object_suffix(objid, genno)});
  // The object key is the file key length plus 5, at most 16: a 5-byte file key gives a 10-byte
  // RC4 key.
  const std::size_t len = std::min<std::size_t>(key.size() + 5, 16);
  return Arcfour(ByteView(digest).first(len)).process(data);
}

Bytes decrypt_aes128(ByteView key, std::uint32_t objid, std::uint16_t genno, ByteView data) {
  // Data shorter than one block is returned unchanged, and a lone 16-byte block holds only the IV,
  // so it deciphers to nothing.
  if (data.size() < 16) return Bytes(data.begin(), data.end());
  if (data.size() == 16) return Bytes();
  const auto aes_key = md5({key, object_suffix(objid, genno), kAesSalt});
  const Bytes plain = aes_cbc_decrypt(aes_key, data.first(16), data.subspan(16));
  const ByteView kept = unpad_aes(plain);
  return Bytes(kept.begin(), kept.end());
}

}  // namespace veltrin::standard_key
