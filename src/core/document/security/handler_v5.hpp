// The AES-256 handler of the standard security handler (revisions 5 and 6).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/document/security/handler.hpp"

namespace veltrin {

class PDFStandardSecurityHandlerV5 final : public PDFSecurityHandler {
 public:
  // Reads /R, /O, /U, /OE, /UE and the crypt filters, then tries the password as the owner
  // password and then as the user password. `doc_id` is not used by these revisions.
  static Result<PDFStandardSecurityHandlerV5> create(const PDFDict& encrypt,
                                                     std::span<const Bytes> doc_id,
                                                     std::string_view password);

  Bytes decrypt(std::uint32_t objid, std::uint16_t genno, ByteView data,
                const PDFDict* attrs) const override;
  Bytes decrypt_with_method(CryptMethod method, ByteView data) const;
  Bytes decrypt_aes256(ByteView data) const;

  // The file key for `password`, or nothing when it is neither the owner nor the user password.
  std::optional<Bytes> authenticate(std::string_view password) const;
  // SASLprep for revision 6 (the raw text when it refuses), as UTF-8 cut to 127 bytes.
  Bytes normalize_password(std::string_view password) const;
  // 32 bytes: the revision 5 or revision 6 hash. `udata` is empty for the user hashes.
  Bytes password_hash(ByteView password, ByteView salt, ByteView udata) const;

  const Bytes& key() const { return key_; }
  std::int64_t r() const { return r_; }
  const Bytes& oe() const { return oe_; }
  const Bytes& ue() const { return ue_; }
  const Bytes& o_hash() const { return o_hash_; }
  const Bytes& o_validation_salt() const { return o_validation_salt_; }
  const Bytes& o_key_salt() const { return o_key_salt_; }
  const Bytes& u_hash() const { return u_hash_; }
  const Bytes& u_validation_salt() const { return u_validation_salt_; }
  const Bytes& u_key_salt() const { return u_key_salt_; }
  const Bytes& u() const { return u_; }
  CryptMethod strf() const { return strf_; }
  CryptMethod stmf() const { return stmf_; }
  bool encrypt_metadata() const { return encrypt_metadata_; }

 private:
  PDFStandardSecurityHandlerV5() = default;

  Bytes key_;
  std::int64_t r_ = 6;
  Bytes oe_;
  Bytes ue_;
  Bytes o_hash_;
  Bytes o_validation_salt_;
  Bytes o_key_salt_;
  Bytes u_hash_;
  Bytes u_validation_salt_;
  Bytes u_key_salt_;
  Bytes u_;
  CryptMethod strf_ = CryptMethod::Identity;
  CryptMethod stmf_ = CryptMethod::Identity;
  bool encrypt_metadata_ = true;
};

}  // namespace veltrin
