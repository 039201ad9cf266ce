/*
 * Chooses the standard security handler from the /V and /R entries of /Encrypt, builds it, and
 * returns it as a shared pointer to the const interface.
 */
#include "core/document/security/handler.hpp"

#include <memory>
#include <string>

#include "core/document/security/encrypt_dict.hpp"
#include "core/document/security/handler_v2.hpp"
#include "core/document/security/handler_v5.hpp"

namespace veltrin {
namespace {

// Each handler's create validates the entries and checks the password. The resulting value is
// moved into a shared const object.
template <typename Handler>
Result<SecurityHandlerPtr> build(const PDFDict& encrypt, std::span<const Bytes> doc_id,
                                 std::string_view password) {
  auto h = Handler::create(encrypt, doc_id, password);
  if (!h) return fail(std::move(h.error()));
  return std::make_shared<const Handler>(std::move(*h));
}

}  // namespace

Result<SecurityHandlerPtr> create_security_handler(const PDFDict& encrypt,
                                                   std::span<const Bytes> doc_id,
                                                   std::string_view password) {
  // An empty /Encrypt needs no decryption, so this returns a null pointer rather than an error.
  if (encrypt.empty()) return SecurityHandlerPtr();
  // /V defaults to 0 but /R is required, so a missing /R fails before any pairing is checked.
  const std::int64_t v = encrypt_dict::get_int_default(encrypt, "V", 0);
  auto r = encrypt_dict::get_int(encrypt, "R");
  if (!r) return fail(std::move(r.error()));
  // The accepted pairs are V1/R2, V2/R3, V4/R4, and V5 with R5 or R6. For example, V=2 with R=2
  // falls through to the unsupported error.
  if ((v == 1 && *r == 2) || (v == 2 && *r == 3)) {
    return build<PDFStandardSecurityHandlerV2>(encrypt, doc_id, password);
  }
  if (v == 4 && *r == 4) return build<PDFStandardSecurityHandlerV4>(encrypt, doc_id, password);
  if (v == 5 && (*r == 5 || *r == 6)) {
    return build<PDFStandardSecurityHandlerV5>(encrypt, doc_id, password);
  }
  return fail(PdfError::encryption("Unsupported encryption: V=" + std::to_string(v) +
                                   ", R=" + std::to_string(*r)));
}

}  // namespace veltrin
