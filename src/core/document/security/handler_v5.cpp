/*
 * Builds the revision 5 and 6 AES-256 handler and deciphers with it. create checks the lengths of
 * /O, /U, /OE and /UE, splits /O and /U into a hash, a validation salt and a key salt, and reads
 * the crypt filters. authenticate then derives the file key from the password. That key serves
 * every decrypt, which ignores the object and generation numbers. Only AESV3 filters decipher;
 * other methods return the data unchanged.
 */
#include "core/document/security/handler_v5.hpp"

#include <array>
#include <string>

#include "core/codec/aes.hpp"
#include "core/document/security/encrypt_dict.hpp"
#include "core/document/security/password_hash.hpp"
#include "core/document/security/saslprep.hpp"
#include "core/limits.hpp"

namespace veltrin {
namespace {

using namespace encrypt_dict;

// All-zero IV used when unwrapping /OE and /UE.
constexpr std::array<std::uint8_t, 16> kZeroIv{};
// Passwords longer than this many bytes are cut to it.
constexpr std::size_t kMaxPasswordBytes = 127;
// The standard defines /OE and /UE as one 32-byte AES-256 block pair; anything after that is
// not part of the wrapped key.
constexpr std::size_t kWrappedKeySize = 32;

// Precondition: from <= to <= b.size(). The length checks in create guarantee this for /O and /U.
Bytes slice(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(to));
}

PdfError too_short(const char* what, std::size_t size, int expected) {
  return PdfError::encryption(std::string(what) + " value too short: " + std::to_string(size) +
                              " bytes, expected " + std::to_string(expected));
}

}  // namespace

// The document /ID is not used by these revisions.
Result<PDFStandardSecurityHandlerV5> PDFStandardSecurityHandlerV5::create(
    const PDFDict& encrypt, std::span<const Bytes>, std::string_view password) {
  PDFStandardSecurityHandlerV5 h;
  auto r = get_int(encrypt, "R");
  if (!r) return fail(std::move(r.error()));
  if (*r != 5 && *r != 6) {
    return fail(PdfError::encryption("V5 handler requires R=5 or R=6, got R=" +
                                     std::to_string(*r)));
  }
  h.r_ = *r;
  auto o = get_bytes(encrypt, "O");
  if (!o) return fail(std::move(o.error()));
  auto u = get_bytes(encrypt, "U");
  if (!u) return fail(std::move(u.error()));
  auto oe = get_bytes(encrypt, "OE");
  if (!oe) return fail(std::move(oe.error()));
  auto ue = get_bytes(encrypt, "UE");
  if (!ue) return fail(std::move(ue.error()));

  // 48 bytes hold a 32-byte hash and two 8-byte salts; 32 bytes hold one wrapped key.
  if (o->size() < 48) return fail(too_short("O", o->size(), 48));
  if (u->size() < 48) return fail(too_short("U", u->size(), 48));
  if (oe->size() < 32) return fail(too_short("OE", oe->size(), 32));
  if (ue->size() < 32) return fail(too_short("UE", ue->size(), 32));
  // Revision 6 caps the length of /U, because the whole /U enters the owner hash.
  if (h.r_ == 6 && u->size() > limits::kMaxHashedUserValue) {
    return fail(PdfError::encryption("U value too long: " + std::to_string(u->size()) +
                                     " bytes"));
  }

  // A 48-byte /O splits into bytes 0 to 32 for the hash, 32 to 40 for the validation salt and 40
  // to 48 for the key salt. Longer values are cut the same way.
  h.o_hash_ = slice(*o, 0, 32);
  h.o_validation_salt_ = slice(*o, 32, 40);
  h.o_key_salt_ = slice(*o, 40, 48);
  h.u_hash_ = slice(*u, 0, 32);
  h.u_validation_salt_ = slice(*u, 32, 40);
  h.u_key_salt_ = slice(*u, 40, 48);
  // The whole /U is kept because the owner check hashes it as udata.
  h.u_ = std::move(*u);
  h.oe_ = std::move(*oe);
  h.ue_ = std::move(*ue);

  auto filters = read_crypt_filters(encrypt);
  if (!filters) return fail(std::move(filters.error()));
  h.strf_ = filters->strf;
  h.stmf_ = filters->stmf;
  h.encrypt_metadata_ = filters->encrypt_metadata;

  // Uses authenticate's key. On an attachments-only file, the empty password instead gives an
  // empty key.
  auto key = opening_key(h.authenticate(password), password, *filters);
  if (!key) return fail(std::move(key.error()));
  h.key_ = std::move(*key);
  return h;
}

Bytes PDFStandardSecurityHandlerV5::normalize_password(std::string_view password) const {
  std::string prepared(password);
  // Revision 5 uses the raw bytes, and the empty password skips SASLprep.
  if (r_ == 6 && !password.empty()) {
    // A password SASLprep refuses is still tried as given.
    if (auto p = saslprep(password, true)) prepared = std::move(*p);
  }
  // The cut may fall inside a multi-byte character, as writers of these files do too.
  if (prepared.size() > kMaxPasswordBytes) prepared.resize(kMaxPasswordBytes);
  return Bytes(prepared.begin(), prepared.end());
}

Bytes PDFStandardSecurityHandlerV5::password_hash(ByteView password, ByteView salt,
                                                  ByteView udata) const {
  // After create, r_ is 5 or 6, so the second branch is revision 6.
  return r_ == 5 ? r5_password(password, salt, udata) : r6_password(password, salt, udata);
}

std::optional<Bytes> PDFStandardSecurityHandlerV5::authenticate(std::string_view password) const {
  const Bytes pw = normalize_password(password);
  // The owner check runs first. It hashes the password with the owner validation salt and the full
  // /U and compares the result with the /O hash. On a match, it unwraps /OE with a key hashed from
  // the owner key salt.
  if (password_hash(pw, o_validation_salt_, u_) == o_hash_) {
    return aes_cbc_decrypt(password_hash(pw, o_key_salt_, u_), kZeroIv,
                           ByteView(oe_).first(kWrappedKeySize));
  }
  // The user check hashes with empty udata and, on a match, unwraps /UE the same way.
  if (password_hash(pw, u_validation_salt_, {}) == u_hash_) {
    return aes_cbc_decrypt(password_hash(pw, u_key_salt_, {}), kZeroIv,
                           ByteView(ue_).first(kWrappedKeySize));
  }
  return std::nullopt;
}

Bytes PDFStandardSecurityHandlerV5::decrypt_aes256(ByteView data) const {
  // Under 16 bytes there is no full IV, so the data is returned unchanged.
  if (data.size() < 16) return Bytes(data.begin(), data.end());
  // Exactly 16 bytes is an IV with no ciphertext, so the output is empty.
  if (data.size() == 16) return Bytes();
  // The first 16 bytes are the IV, and unpad_aes strips the padding from the deciphered rest.
  const Bytes plain = aes_cbc_decrypt(key_, data.first(16), data.subspan(16));
  const ByteView kept = unpad_aes(plain);
  return Bytes(kept.begin(), kept.end());
}

Bytes PDFStandardSecurityHandlerV5::decrypt_with_method(CryptMethod method,
                                                        ByteView data) const {
  // Under these revisions only AES-256 filters decipher anything.
  if (method == CryptMethod::AESV3) return decrypt_aes256(data);
  return Bytes(data.begin(), data.end());
}

Bytes PDFStandardSecurityHandlerV5::decrypt(std::uint32_t, std::uint16_t, ByteView data,
                                            const PDFDict* attrs) const {
  if (!encrypt_metadata_ && is_metadata_stream(attrs)) return Bytes(data.begin(), data.end());
  // A non-null attrs selects the stream method; strings use strf_.
  return decrypt_with_method(attrs ? stmf_ : strf_, data);
}

}  // namespace veltrin
