/*
 * Reads entries of the /Encrypt dictionary and maps crypt filter names to methods. The lenient
 * getters fall back to a default when an entry is missing or of the wrong kind. The Result getters
 * report a missing key as an encryption error, and a wrong kind through the object's own as_
 * conversion. read_crypt_filters combines them into the string and stream methods, and opening_key
 * turns the outcome of a password check into a key or an error.
 */
#include "core/document/security/encrypt_dict.hpp"

#include <string>

namespace veltrin::encrypt_dict {
namespace {

// Builds the message "Missing {key} in /Encrypt" shared by the required getters.
PdfError missing(std::string_view key) {
  return PdfError::encryption("Missing " + std::string(key) + " in /Encrypt");
}

}  // namespace

std::int64_t get_int_default(const PDFDict& d, std::string_view key, std::int64_t default_value) {
  const PDFObject* v = dict_get(d, key);
  // dict_get gives null for an absent key and the _if accessors give null for another kind, so
  // both cases fall through to the default.
  const std::int64_t* i = v ? v->int_if() : nullptr;
  return i ? *i : default_value;
}

bool get_bool_default(const PDFDict& d, std::string_view key, bool default_value) {
  const PDFObject* v = dict_get(d, key);
  const bool* b = v ? v->bool_if() : nullptr;
  return b ? *b : default_value;
}

std::string get_name_default(const PDFDict& d, std::string_view key,
                             std::string_view default_value) {
  const PDFObject* v = dict_get(d, key);
  const std::string* n = v ? v->name_if() : nullptr;
  return n ? *n : std::string(default_value);
}

std::optional<PDFDict> get_dict(const PDFDict& d, std::string_view key) {
  const PDFObject* v = dict_get(d, key);
  const PDFDict* inner = v ? v->dict_if() : nullptr;
  if (!inner) return std::nullopt;
  // Copies the inner dictionary into the optional.
  return *inner;
}

Result<std::int64_t> get_int(const PDFDict& d, std::string_view key) {
  const PDFObject* v = dict_get(d, key);
  if (!v) return fail(missing(key));
  // A present value of another kind fails with as_int's own error, not the missing-key error.
  return v->as_int();
}

Result<std::uint32_t> get_uint32(const PDFDict& d, std::string_view key) {
  auto v = get_int(d, key);
  if (!v) return fail(std::move(v.error()));
  // Going through uint64 keeps the low 32 bits: a /P of -4 gives 4294967292.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*v));
}

Result<Bytes> get_bytes(const PDFDict& d, std::string_view key) {
  const PDFObject* v = dict_get(d, key);
  if (!v) return fail(missing(key));
  auto s = v->as_string();
  if (!s) return fail(std::move(s.error()));
  return Bytes(s->begin(), s->end());
}

}  // namespace veltrin::encrypt_dict

namespace veltrin {

using namespace encrypt_dict;

Result<CryptMethod> resolve_crypt_method(const PDFDict& cf, std::string_view name) {
  // Identity is matched before cf is searched, so it works even when /CF is absent.
  if (name == "Identity") return CryptMethod::Identity;
  const PDFObject* entry = dict_get(cf, name);
  const PDFDict* filter = entry ? entry->dict_if() : nullptr;
  if (!filter) {
    return fail(PdfError::encryption("Crypt filter '" + std::string(name) + "' not found in CF"));
  }
  // A filter without /CFM counts as None, which deciphers nothing.
  const std::string method = get_name_default(*filter, "CFM", "None");
  if (method == "None") return CryptMethod::Identity;
  if (method == "V2") return CryptMethod::V2;
  if (method == "AESV2") return CryptMethod::AESV2;
  if (method == "AESV3") return CryptMethod::AESV3;
  return fail(PdfError::encryption("Unknown crypt filter method: " + method));
}

Result<CryptFilterChoice> read_crypt_filters(const PDFDict& encrypt) {
  const std::string str_name = get_name_default(encrypt, "StrF", "Identity");
  const std::string stm_name = get_name_default(encrypt, "StmF", "Identity");
  // A missing /CF becomes an empty dictionary, so any name other than Identity then fails as not
  // found.
  const PDFDict cf = get_dict(encrypt, "CF").value_or(PDFDict{});
  CryptFilterChoice choice;
  auto strf = resolve_crypt_method(cf, str_name);
  if (!strf) return fail(std::move(strf.error()));
  auto stmf = resolve_crypt_method(cf, stm_name);
  if (!stmf) return fail(std::move(stmf.error()));
  choice.strf = *strf;
  choice.stmf = *stmf;
  choice.encrypt_metadata = get_bool_default(encrypt, "EncryptMetadata", true);
  // Example: /StrF and /StmF both absent (so both Identity) with /EFF naming a filter sets
  // attachments_only. If /EFF is absent or Identity, it stays false.
  choice.attachments_only = choice.strf == CryptMethod::Identity &&
                            choice.stmf == CryptMethod::Identity &&
                            get_name_default(encrypt, "EFF", "Identity") != "Identity";
  return choice;
}

Result<Bytes> opening_key(std::optional<Bytes> key, std::string_view password,
                          const CryptFilterChoice& filters) {
  if (key) return std::move(*key);
  // Only the empty password on such a file gets through without a key, and the handler then holds
  // an empty key.
  if (password.empty() && filters.attachments_only) return Bytes{};
  return fail(PdfError::encryption("Incorrect password"));
}

bool is_metadata_stream(const PDFDict* attrs) {
  // Null stands for a string, which is never a metadata stream.
  if (!attrs) return false;
  const PDFObject* type = dict_get(*attrs, "Type");
  const std::string* name = type ? type->name_if() : nullptr;
  return name && *name == "Metadata";
}

}  // namespace veltrin
