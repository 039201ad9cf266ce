// The key steps of the RC4-era standard security handler (revisions 2 to 4): file key, U value,
// user and owner password checks, and the per-object key of strings and streams.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/model/bytes.hpp"

namespace veltrin::standard_key {

// What the key derivation reads from /Encrypt and the trailer.
struct KeyInputs {
  std::int64_t r = 0;
  std::size_t n = 5;  // file key length in bytes: 5 (R2), /Length / 8 (R3), 16 (R4)
  ByteView o;
  ByteView u;
  std::uint32_t p = 0;
  ByteView docid;
  bool encrypt_metadata = true;  // false adds four 0xFF bytes to the file key (revision 4)
};

// The password cut to 32 bytes and completed with the standard padding string.
std::array<std::uint8_t, 32> pad_password(ByteView password);

Bytes compute_encryption_key(const KeyInputs& in, ByteView password);
// The expected /U for `key`: 32 bytes.
Bytes compute_u_value(const KeyInputs& in, ByteView key);
// R2 needs a /U of exactly 32 equal bytes; R3 and R4 compare the first 16.
bool verify_encryption_key(const KeyInputs& in, ByteView key);
std::optional<Bytes> authenticate_user_password(const KeyInputs& in, ByteView password);
// Recovers the user password from /O with the owner password and checks it.
std::optional<Bytes> authenticate_owner_password(const KeyInputs& in, ByteView password);

// Per-object deciphering with the file key (RC4, or AES-128 with the IV in front).
Bytes decrypt_rc4(ByteView key, std::uint32_t objid, std::uint16_t genno, ByteView data);
Bytes decrypt_aes128(ByteView key, std::uint32_t objid, std::uint16_t genno, ByteView data);

}  // namespace veltrin::standard_key
