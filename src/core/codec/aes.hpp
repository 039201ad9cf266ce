// AES in CBC mode without padding, and the lenient removal of PKCS#7-style padding that PDF
// encryption uses.
#pragma once

#include "core/model/bytes.hpp"

namespace veltrin {

// Deciphers with AES-128 (16-byte key) or AES-256 (32-byte key). The IV must have 16 bytes.
// A wrong key or IV size is a caller's bug and aborts ("AES key must be 16 or 32 bytes",
// "AES IV must be 16 bytes"). Padding is left in place. Data read from files is not always a
// whole number of blocks: only the whole blocks are deciphered and a partial tail is dropped,
// so the result has the data's length rounded down to a multiple of 16.
Bytes aes_cbc_decrypt(ByteView key, ByteView iv, ByteView data);

// Enciphers with AES-128 (the key must have 16 bytes, the IV 16 bytes; otherwise aborts with
// "AES-128 key must be 16 bytes" or "AES IV must be 16 bytes"). No padding is added; a partial
// tail is dropped as in aes_cbc_decrypt.
Bytes aes_cbc_encrypt(ByteView key, ByteView iv, ByteView data);

// The data without its padding when the padding is valid (last byte m in 1..16 and the last m
// bytes all equal to m); otherwise the data whole. Invalid padding is kept, never reported.
ByteView unpad_aes(ByteView data);

}  // namespace veltrin
