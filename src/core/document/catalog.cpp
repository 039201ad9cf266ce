#include "core/document/catalog.hpp"

#include <algorithm>

#include "core/document/byte_scan.hpp"
#include "core/document/objstm_cache.hpp"

namespace veltrin {

PDFDocument::PDFDocument(Key, PdfBytes data, std::size_t cache_capacity)
    : data_(std::move(data)),
      cache_(cache_capacity),
      page_cache_(kPageCacheCapacity),
      objstm_cache_(std::make_unique<DecodedObjStmCache>()) {}

PDFDocument::~PDFDocument() = default;

Result<PDFDocument::Ptr> PDFDocument::open(PdfBytes data, std::string_view password,
                                           std::size_t cache_capacity) {
  auto doc = std::make_shared<PDFDocument>(Key{}, std::move(data), cache_capacity);
  if (auto r = doc->parse(password); !r) return fail(std::move(r.error()));
  return Ptr(std::move(doc));
}

Result<PDFDocument::Ptr> PDFDocument::new_with_cache(ByteView data, std::string_view password,
                                                     std::size_t cache_capacity) {
  return open(PdfBytes::owned(SharedBytes::copy_of(data)), password, cache_capacity);
}

Result<PDFDocument::Ptr> PDFDocument::new_with_cache(Bytes&& data, std::string_view password,
                                                     std::size_t cache_capacity) {
  return open(PdfBytes::owned(SharedBytes(std::move(data))), password, cache_capacity);
}

Result<PDFDocument::Ptr> PDFDocument::new_from_bytes_with_cache(SharedBytes buffer,
                                                                std::string_view password,
                                                                std::size_t cache_capacity) {
  return open(PdfBytes::shared(std::move(buffer)), password, cache_capacity);
}

Result<PDFDocument::Ptr> PDFDocument::new_from_mmap_with_cache(const MemoryMap& map,
                                                               std::string_view password,
                                                               std::size_t cache_capacity) {
  return open(PdfBytes::shared(map.bytes()), password, cache_capacity);
}

Result<void> PDFDocument::parse(std::string_view password) {
  bool chain_ok = false;
  if (auto start = scan::find_startxref(data_.as_slice())) {
    chain_ok = load_xrefs(*start).has_value() && !xrefs_.empty();
  }
  if (!chain_ok) {
    // Sections read before the chain broke stay in front of the scan's section.
    auto fallback = load_xref_fallback();
    if (!fallback) return fail(std::move(fallback.error()));
    xrefs_.push_back(std::move(*fallback));
  }
  if (auto r = setup_security(password); !r) return r;
  // The object streams are read once the handler exists, since they may be encrypted, and before
  // the catalog, which often lives in one.
  if (all_xrefs_are_fallback()) add_objstm_entries_to_fallback();
  load_catalog_and_info();
  return {};
}

Result<void> PDFDocument::setup_security(std::string_view password) {
  for (const XRef& xref : xrefs_) {
    const PDFObject* encrypt_ref = dict_get(xref.trailer, "Encrypt");
    if (encrypt_ref == nullptr) continue;
    auto encrypt = resolve_internal(*encrypt_ref);
    if (!encrypt) return fail(std::move(encrypt.error()));
    const PDFDict* encrypt_dict = encrypt->dict_if();
    if (encrypt_dict == nullptr) return fail(PdfError::type_error("dict", encrypt->type_name()));
    std::vector<Bytes> doc_id;
    if (const PDFObject* id = dict_get(xref.trailer, "ID"); id && id->array_if()) {
      for (const PDFObject& part : *id->array_if()) {
        if (const Bytes* s = part.string_if()) doc_id.push_back(*s);
      }
    }
    auto handler = create_security_handler(*encrypt_dict, doc_id, password);
    if (!handler) return fail(std::move(handler.error()));
    security_handler_ = std::move(*handler);
    return {};
  }
  return {};
}

void PDFDocument::load_catalog_and_info() {
  for (const XRef& xref : xrefs_) {
    if (const PDFObject* root = dict_get(xref.trailer, "Root"); root && catalog_.empty()) {
      if (auto resolved = resolve_internal(*root); resolved && resolved->dict_if()) {
        catalog_ = std::move(*resolved->dict_if());
      }
    }
    if (const PDFObject* info = dict_get(xref.trailer, "Info")) {
      if (auto resolved = resolve_internal(*info); resolved && resolved->dict_if()) {
        info_.push_back(std::move(*resolved->dict_if()));
      }
    }
  }
}

std::vector<PDFDict> PDFDocument::get_trailers() const {
  std::vector<PDFDict> out;
  out.reserve(xrefs_.size());
  for (const XRef& xref : xrefs_) out.push_back(xref.trailer);
  return out;
}

std::vector<std::vector<std::uint32_t>> PDFDocument::get_xref_objids() const {
  std::vector<std::vector<std::uint32_t>> out;
  out.reserve(xrefs_.size());
  for (const XRef& xref : xrefs_) {
    std::vector<std::uint32_t> ids;
    ids.reserve(xref.offsets.size());
    for (const auto& [objid, entry] : xref.offsets) ids.push_back(objid);
    std::sort(ids.begin(), ids.end());
    out.push_back(std::move(ids));
  }
  return out;
}

std::vector<std::uint32_t> PDFDocument::get_objids() const {
  std::vector<std::uint32_t> ids;
  for (const XRef& xref : xrefs_) {
    for (const auto& [objid, entry] : xref.offsets) ids.push_back(objid);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

bool PDFDocument::all_xrefs_are_fallback() const {
  return std::all_of(xrefs_.begin(), xrefs_.end(), [](const XRef& x) { return x.is_fallback; });
}

std::vector<std::uint32_t> PDFDocument::cached_objids() const {
  std::lock_guard lock(cache_.mutex);
  return cache_.value.keys();
}

}  // namespace veltrin
