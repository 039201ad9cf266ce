// The RC4 handlers of the standard security handler: revisions 2 and 3 (RC4 only) and
// revision 4 (crypt filters choosing RC4 or AES-128).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/document/security/handler.hpp"

namespace veltrin {

class PDFStandardSecurityHandlerV2 final : public PDFSecurityHandler {
 public:
  // Reads /R, /Length, /O, /U and /P, then tries the password as the user password and then as
  // the owner password ("Incorrect password" when neither opens the file).
  static Result<PDFStandardSecurityHandlerV2> create(const PDFDict& encrypt,
                                                     std::span<const Bytes> doc_id,
                                                     std::string_view password);

  Bytes decrypt(std::uint32_t objid, std::uint16_t genno, ByteView data,
                const PDFDict* attrs) const override;

  const Bytes& key() const { return key_; }
  std::int64_t r() const { return r_; }
  std::int64_t length() const { return length_; }
  const Bytes& o() const { return o_; }
  const Bytes& u() const { return u_; }
  std::uint32_t p() const { return p_; }
  const Bytes& docid() const { return docid_; }

 private:
  PDFStandardSecurityHandlerV2() = default;

  Bytes key_;
  std::int64_t r_ = 0;
  std::int64_t length_ = 40;
  Bytes o_;
  Bytes u_;
  std::uint32_t p_ = 0;
  Bytes docid_;
};

class PDFStandardSecurityHandlerV4 final : public PDFSecurityHandler {
 public:
  // As the V2 handler, plus /StrF, /StmF, /CF and /EncryptMetadata; /Length is not read.
  static Result<PDFStandardSecurityHandlerV4> create(const PDFDict& encrypt,
                                                     std::span<const Bytes> doc_id,
                                                     std::string_view password);

  Bytes decrypt(std::uint32_t objid, std::uint16_t genno, ByteView data,
                const PDFDict* attrs) const override;
  Bytes decrypt_with_method(CryptMethod method, std::uint32_t objid, std::uint16_t genno,
                            ByteView data) const;

  const Bytes& key() const { return key_; }
  std::int64_t r() const { return r_; }
  const Bytes& o() const { return o_; }
  const Bytes& u() const { return u_; }
  std::uint32_t p() const { return p_; }
  const Bytes& docid() const { return docid_; }
  CryptMethod strf() const { return strf_; }
  CryptMethod stmf() const { return stmf_; }
  bool encrypt_metadata() const { return encrypt_metadata_; }

 private:
  PDFStandardSecurityHandlerV4() = default;

  Bytes key_;
  std::int64_t r_ = 4;
  Bytes o_;
  Bytes u_;
  std::uint32_t p_ = 0;
  Bytes docid_;
  CryptMethod strf_ = CryptMethod::Identity;
  CryptMethod stmf_ = CryptMethod::Identity;
  bool encrypt_metadata_ = true;
};

}  // namespace veltrin
