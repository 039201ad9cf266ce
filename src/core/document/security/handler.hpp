// The document's decryption interface and the selector that builds a standard security handler
// from the trailer's /Encrypt dictionary.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

enum class CryptMethod : std::uint8_t { Identity = 0, V2 = 1, AESV2 = 2, AESV3 = 3 };

// Deciphers the strings and streams of one document. Built once while the document opens,
// never changed afterwards, and called from any thread. No operation fails: undecipherable
// input gives shorter or unchanged output.
class PDFSecurityHandler {
 public:
  virtual ~PDFSecurityHandler() = default;

  // `attrs` is the stream's dictionary for a stream's bytes, null for a string.
  virtual Bytes decrypt(std::uint32_t objid, std::uint16_t genno, ByteView data,
                        const PDFDict* attrs) const = 0;

  Bytes decrypt_string(std::uint32_t objid, std::uint16_t genno, ByteView data) const {
    return decrypt(objid, genno, data, nullptr);
  }
  Bytes decrypt_stream(std::uint32_t objid, std::uint16_t genno, ByteView data,
                       const PDFDict& attrs) const {
    return decrypt(objid, genno, data, &attrs);
  }
};

using SecurityHandlerPtr = std::shared_ptr<const PDFSecurityHandler>;

// Picks the handler by /V and /R. `doc_id` holds the string elements of the trailer's /ID.
// A null pointer means the document needs no handler.
Result<SecurityHandlerPtr> create_security_handler(const PDFDict& encrypt,
                                                   std::span<const Bytes> doc_id,
                                                   std::string_view password);

}  // namespace veltrin
