/*
 * Reads a font's Encoding object into a Differences list or a full one-byte map. Only names,
 * in-range integers, dictionaries and arrays are used; other objects are passed over rather than
 * treated as errors.
 */
#include "core/font/encoding_object.hpp"

#include <cstdint>
#include <string_view>

namespace veltrin {

std::vector<DiffEntry> parse_differences(const PDFArray& differences) {
  std::vector<DiffEntry> out;
  out.reserve(differences.size());
  for (const PDFObject& element : differences) {
    // An integer outside 0 to 255 is dropped, so the names after it continue the previous run: [65
    // /A 300 /B] sets 65 and 66.
    if (const std::int64_t* code = element.int_if(); code && *code >= 0 && *code <= 255) {
      out.push_back(DiffEntry::code(static_cast<std::uint8_t>(*code)));
    } else if (const std::string* name = element.name_if()) {
      out.push_back(DiffEntry::name(*name));
    }
  }
  return out;
}

bool base_is_builtin(const PDFObject* encoding) {
  // Null means the Encoding is missing, so the result is true; a name sets the base, so the result
  // is false.
  if (encoding == nullptr || encoding->name_if()) return encoding == nullptr;
  const PDFDict* dict = encoding->dict_if();
  if (dict == nullptr) return true;
  const PDFObject* base = dict_get(*dict, "BaseEncoding");
  return base == nullptr || base->name_if() == nullptr;
}

std::vector<DiffEntry> differences_of(const PDFObject* encoding) {
  const PDFDict* dict = encoding ? encoding->dict_if() : nullptr;
  const PDFObject* differences = dict ? dict_get(*dict, "Differences") : nullptr;
  if (differences == nullptr || differences->array_if() == nullptr) return {};
  return parse_differences(*differences->array_if());
}

std::optional<EncodingMap> encoding_from_object(const PDFObject& encoding) {
  // A bare name takes no Differences and uses glyph-list naming, unlike a dictionary, whose
  // Differences names use font naming.
  if (const std::string* name = encoding.name_if()) return EncodingDB::get_encoding(*name);
  const PDFDict* dict = encoding.dict_if();
  if (dict == nullptr) return std::nullopt;
  std::string_view base = "StandardEncoding";
  if (const PDFObject* b = dict_get(*dict, "BaseEncoding"); b && b->name_if()) {
    base = *b->name_if();
  }
  return EncodingDB::get_encoding(base, differences_of(&encoding), GlyphNaming::Font);
}

}  // namespace veltrin
