/*
 * Builds the revision 2, 3 and 4 standard handlers and deciphers with them. create reads the
 * entries, checks the revision and key length, and passes them as standard_key::KeyInputs to the
 * user-then-owner password check. The key that check yields is stored and used unchanged by every
 * decrypt. The revision 4 handler also picks a method per call: the stream method when a stream
 * dictionary is passed, the string method otherwise. It leaves metadata streams as stored when
 * /EncryptMetadata is false.
 */
#include "core/document/security/handler_v2.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "core/document/security/encrypt_dict.hpp"
#include "core/document/security/standard_key.hpp"

namespace veltrin {
namespace {

using namespace encrypt_dict;

// Tried as the user password first, then as the owner password.
std::optional<Bytes> open_with(const standard_key::KeyInputs& in, std::string_view password) {
  // The password's bytes are passed as given, with no normalization.
  const ByteView bytes = as_bytes(password);
  if (auto key = standard_key::authenticate_user_password(in, bytes)) return key;
  return standard_key::authenticate_owner_password(in, bytes);
}

// Only the first /ID element enters key derivation; with no /ID it is empty.
Bytes first_id(std::span<const Bytes> doc_id) { return doc_id.empty() ? Bytes() : doc_id[0]; }

// /O, /U and /P, in the order their absence is reported.
Result<void> read_owner_user_permissions(const PDFDict& encrypt, Bytes& o, Bytes& u,
                                         std::uint32_t& p) {
  auto owner = get_bytes(encrypt, "O");
  if (!owner) return fail(std::move(owner.error()));
  auto user = get_bytes(encrypt, "U");
  if (!user) return fail(std::move(user.error()));
  auto permissions = get_uint32(encrypt, "P");
  // The outputs are written only after all three reads succeed, so a failure leaves o, u and p
  // untouched.
  if (!permissions) return fail(std::move(permissions.error()));
  o = std::move(*owner);
  u = std::move(*user);
  p = *permissions;
  return {};
}

}  // namespace

Result<PDFStandardSecurityHandlerV2> PDFStandardSecurityHandlerV2::create(
    const PDFDict& encrypt, std::span<const Bytes> doc_id, std::string_view password) {
  PDFStandardSecurityHandlerV2 h;
  auto r = get_int(encrypt, "R");
  if (!r) return fail(std::move(r.error()));
  h.r_ = *r;
  // /Length defaults to 40 (also when it is not an integer) and is capped at 128 bits.
  h.length_ = std::min<std::int64_t>(get_int_default(encrypt, "Length", 40), 128);
  if (auto read = read_owner_user_permissions(encrypt, h.o_, h.u_, h.p_); !read) {
    return fail(std::move(read.error()));
  }

  // Checked after the entries are read, so a missing /O, /U or /P is reported before a wrong
  // revision.
  if (h.r_ != 2 && h.r_ != 3) {
    return fail(PdfError::encryption("Unsupported revision: R=" + std::to_string(h.r_)));
  }
  // Below 8 bits revision 3 would derive an empty (or negative-length) RC4 key.
  if (h.r_ == 3 && h.length_ < 8) {
    return fail(PdfError::encryption("Invalid key length: " + std::to_string(h.length_)));
  }
  h.docid_ = first_id(doc_id);

  // n is the key length in bytes: 5 for revision 2, Length/8 for revision 3. For example, a Length
  // of 128 gives 16 and 40 gives 5.
  const standard_key::KeyInputs in{
      .r = h.r_,
      .n = h.r_ == 2 ? std::size_t{5} : static_cast<std::size_t>(h.length_ / 8),
      .o = h.o_,
      .u = h.u_,
      .p = h.p_,
      .docid = h.docid_,
  };
  auto key = open_with(in, password);
  // Unlike revision 4, there is no attachments-only exception for the empty password.
  if (!key) return fail(PdfError::encryption("Incorrect password"));
  h.key_ = std::move(*key);
  return h;
}

Bytes PDFStandardSecurityHandlerV2::decrypt(std::uint32_t objid, std::uint16_t genno,
                                            ByteView data, const PDFDict*) const {
  return standard_key::decrypt_rc4(key_, objid, genno, data);
}

Result<PDFStandardSecurityHandlerV4> PDFStandardSecurityHandlerV4::create(
    const PDFDict& encrypt, std::span<const Bytes> doc_id, std::string_view password) {
  PDFStandardSecurityHandlerV4 h;
  auto r = get_int(encrypt, "R");
  if (!r) return fail(std::move(r.error()));
  if (*r != 4) {
    return fail(PdfError::encryption("V4 handler requires R=4, got R=" + std::to_string(*r)));
  }
  h.r_ = *r;
  if (auto read = read_owner_user_permissions(encrypt, h.o_, h.u_, h.p_); !read) {
    return fail(std::move(read.error()));
  }
  auto filters = read_crypt_filters(encrypt);
  if (!filters) return fail(std::move(filters.error()));
  h.strf_ = filters->strf;
  h.stmf_ = filters->stmf;
  h.encrypt_metadata_ = filters->encrypt_metadata;
  h.docid_ = first_id(doc_id);

  // Revision 4 always uses a 16-byte key.
  const standard_key::KeyInputs in{
      .r = h.r_,
      .n = 16,
      .o = h.o_,
      .u = h.u_,
      .p = h.p_,
      .docid = h.docid_,
      .encrypt_metadata = h.encrypt_metadata_,
  };
  // The empty password may open an attachments-only file without a key, through opening_key.
  auto key = opening_key(open_with(in, password), password, *filters);
  if (!key) return fail(std::move(key.error()));
  h.key_ = std::move(*key);
  return h;
}

Bytes PDFStandardSecurityHandlerV4::decrypt_with_method(CryptMethod method, std::uint32_t objid,
                                                        std::uint16_t genno,
                                                        ByteView data) const {
  switch (method) {
    case CryptMethod::V2:
      return standard_key::decrypt_rc4(key_, objid, genno, data);
    case CryptMethod::AESV2:
      return standard_key::decrypt_aes128(key_, objid, genno, data);
    case CryptMethod::Identity:
    case CryptMethod::AESV3:  // AES-256 belongs to revisions 5 and 6 only
      break;
  }
  // Identity and AESV3 both return a copy of the input.
  return Bytes(data.begin(), data.end());
}

Bytes PDFStandardSecurityHandlerV4::decrypt(std::uint32_t objid, std::uint16_t genno,
                                            ByteView data, const PDFDict* attrs) const {
  // With /EncryptMetadata false, a /Type /Metadata stream is returned as stored.
  if (!encrypt_metadata_ && is_metadata_stream(attrs)) return Bytes(data.begin(), data.end());
  // A non-null attrs marks stream bytes, so stmf_ applies; strings use strf_.
  return decrypt_with_method(attrs ? stmf_ : strf_, objid, genno, data);
}

}  // namespace veltrin
