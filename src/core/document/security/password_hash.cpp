/*
 * Computes the two AES-256 password hashes: r5_password is one SHA-256 over password, salt and
 * udata, while r6_password starts from that digest (salt cut to 8 bytes) and repeats AES-128-CBC
 * encryption followed by a SHA-2 digest that bytes_mod_3 picks from the ciphertext.
 */
#include "core/document/security/password_hash.hpp"

#include <algorithm>

#include "core/codec/aes.hpp"
#include "core/codec/digest.hpp"

namespace veltrin {

Bytes r5_password(ByteView password, ByteView salt, ByteView udata) {
  const auto digest = sha256({password, salt, udata});
  return Bytes(digest.begin(), digest.end());
}

unsigned bytes_mod_3(ByteView bytes) {
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return sum % 3;
}

Bytes r6_password(ByteView password, ByteView salt, ByteView udata) {
  const auto first = sha256({password, salt.first(std::min<std::size_t>(salt.size(), 8)), udata});
  Bytes k(first.begin(), first.end());
  Bytes k1;
  // The last byte of E is at most 255, so the loop ends by round 287 whatever the input.
  for (unsigned round = 1;; ++round) {
    // Each round encrypts 64 copies of password, K and udata; a 5-byte password, 32-byte K and
    // empty udata give 37 * 64 = 2368 bytes.
    const std::size_t part = password.size() + k.size() + udata.size();
    k1.resize(part * 64);
    auto out = k1.begin();
    for (int copy = 0; copy < 64; ++copy) {
      out = std::copy(password.begin(), password.end(), out);
      out = std::copy(k.begin(), k.end(), out);
      out = std::copy(udata.begin(), udata.end(), out);
    }
    const ByteView key_bytes(k);
    // K is always at least 32 bytes here, since every digest used is 32, 48 or 64 bytes long.
    const Bytes e = aes_cbc_encrypt(key_bytes.first(16), key_bytes.subspan(16, 16), k1);
    switch (bytes_mod_3(ByteView(e).first(16))) {
      case 0: {
        const auto d = sha256({e});
        k.assign(d.begin(), d.end());
        break;
      }
      case 1:
        k = sha384(e);
        break;
      default:
        k = sha512(e);
        break;
    }
    // At round 70, a last ciphertext byte of 38 or less ends the loop.
    if (round >= 64 && e.back() <= round - 32) break;
  }
  // A final SHA-384 or SHA-512 leaves 48 or 64 bytes, so the result is cut to 32.
  k.resize(32);
  return k;
}

}  // namespace veltrin
