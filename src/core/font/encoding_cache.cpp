// The document's cache of font encodings lives with the font code that builds the maps; the
// document only holds the guarded map.
#include <mutex>
#include <optional>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/font/encoding.hpp"

namespace veltrin {
namespace {

std::optional<EncodingMap> build_encoding(const PDFObject& encoding) {
  if (const std::string* name = encoding.name_if()) return EncodingDB::get_encoding(*name);
  const PDFDict* dict = encoding.dict_if();
  if (dict == nullptr) return std::nullopt;
  std::string_view base = "StandardEncoding";
  if (const PDFObject* b = dict_get(*dict, "BaseEncoding"); b && b->name_if()) {
    base = *b->name_if();
  }
  const PDFObject* differences = dict_get(*dict, "Differences");
  if (differences == nullptr || differences->array_if() == nullptr) {
    return EncodingDB::get_encoding(base);
  }
  std::vector<DiffEntry> diff;
  for (const PDFObject& element : *differences->array_if()) {
    if (const std::int64_t* code = element.int_if(); code && *code >= 0 && *code <= 255) {
      diff.push_back(DiffEntry::code(static_cast<std::uint8_t>(*code)));
    } else if (const std::string* name = element.name_if()) {
      diff.push_back(DiffEntry::name(*name));
    }
    // Reals, other integers, strings and references are left out.
  }
  return EncodingDB::get_encoding(base, diff);
}

}  // namespace

std::shared_ptr<const EncodingMap> PDFDocument::get_or_build_font_encoding(
    std::uint32_t objid, const PDFObject& encoding) const {
  auto& cache = font_encoding_cache();
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.value.find(objid); it != cache.value.end()) return it->second;
  }
  // Built without the lock: two threads missing at once both build, and the later insertion
  // stays; both maps are equal.
  auto built = build_encoding(encoding);
  if (!built) return nullptr;
  auto map = std::make_shared<const EncodingMap>(std::move(*built));
  std::lock_guard lock(cache.mutex);
  cache.value.insert_or_assign(objid, map);
  return map;
}

}  // namespace veltrin
