// The password hashes of the AES-256 standard security handler: revision 5 (one SHA-256) and
// revision 6 (the iterated SHA-2 and AES-128 hash).
#pragma once

#include <cstdint>

#include "core/model/bytes.hpp"

namespace veltrin {

// SHA-256 over the password, the salt and `udata` (empty for the user hashes).
Bytes r5_password(ByteView password, ByteView salt, ByteView udata);
// The iterated hash of revision 6: 32 bytes. Only the first 8 bytes of `salt` are used.
Bytes r6_password(ByteView password, ByteView salt, ByteView udata);
// The big-endian value of the bytes modulo 3 (which is the sum of the bytes modulo 3).
unsigned bytes_mod_3(ByteView bytes);

}  // namespace veltrin
