// Lenient readers of the /Encrypt dictionary shared by every standard handler, and the
// resolution of crypt filter names. Values are taken as stored: a reference is never resolved
// and a real number is not an integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/document/security/handler.hpp"
#include "core/error/error.hpp"
#include "core/model/objects.hpp"

namespace veltrin::encrypt_dict {

// The value when present and of the right kind, else `default_value`.
std::int64_t get_int_default(const PDFDict& d, std::string_view key, std::int64_t default_value);
bool get_bool_default(const PDFDict& d, std::string_view key, bool default_value);
std::string get_name_default(const PDFDict& d, std::string_view key,
                             std::string_view default_value);
// A copy of the dictionary stored under `key`, absent when missing or of another kind.
std::optional<PDFDict> get_dict(const PDFDict& d, std::string_view key);

// Required entries: EncryptionError "Missing {key} in /Encrypt" when absent, TypeError
// (expected "int" or "string") when of another kind.
Result<std::int64_t> get_int(const PDFDict& d, std::string_view key);
Result<std::uint32_t> get_uint32(const PDFDict& d, std::string_view key);  // low 32 bits
Result<Bytes> get_bytes(const PDFDict& d, std::string_view key);

}  // namespace veltrin::encrypt_dict

namespace veltrin {

// The method of the crypt filter `name` in the /CF dictionary `cf`. "Identity" needs no entry;
// other names fail with "Crypt filter '{}' not found in CF" or "Unknown crypt filter method: {}".
Result<CryptMethod> resolve_crypt_method(const PDFDict& cf, std::string_view name);

// The string and stream methods and the metadata flag, read the same way by the revision 4, 5
// and 6 handlers.
struct CryptFilterChoice {
  CryptMethod strf = CryptMethod::Identity;
  CryptMethod stmf = CryptMethod::Identity;
  bool encrypt_metadata = true;
  // Strings and streams are left as they are and only /EFF names a crypt filter: only embedded
  // files are enciphered, and no password is needed to read the rest.
  bool attachments_only = false;
};
Result<CryptFilterChoice> read_crypt_filters(const PDFDict& encrypt);

// The key a password gave, or EncryptionError "Incorrect password" when it gave none. The empty
// password opens a file whose only enciphered parts are its attachments without a key: nothing
// read here needs one, and embedded files are not deciphered.
Result<Bytes> opening_key(std::optional<Bytes> key, std::string_view password,
                          const CryptFilterChoice& filters);

// Whether a stream dictionary declares /Type /Metadata (a /Type of another kind does not).
bool is_metadata_stream(const PDFDict* attrs);

}  // namespace veltrin
