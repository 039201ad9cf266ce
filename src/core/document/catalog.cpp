/*
 * Opens a PDF document from bytes held in several ways and parses its structure. Every entry point
 * goes through `open`, which builds the document and runs `parse`. `parse` first loads the
 * cross-reference chain from startxref and falls back to a whole-file scan when that fails. It
 * then creates the security handler, adds object-stream entries when only fallback sections exist,
 * and loads the catalog and info dictionaries. Later accessors read `xrefs_`, `catalog_`, the
 * mutex-guarded object and page caches, and the page index, which is built once.
 */
#include "core/document/catalog.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/document/byte_scan.hpp"
#include "core/document/labels.hpp"
#include "core/document/objstm_cache.hpp"
#include "core/document/page.hpp"
#include "core/document/page_index.hpp"
#include "core/document/page_iterator.hpp"

namespace veltrin {

// `file_strings_` is built from `data_` after the move, so `data_` must come before it in member
// declaration order.
PDFDocument::PDFDocument(Key, PdfBytes data, std::size_t cache_capacity)
    : data_(std::move(data)),
      cache_(cache_capacity),
      page_cache_(kPageCacheCapacity),
      objstm_cache_(std::make_unique<DecodedObjStmCache>()),
      file_strings_(std::make_unique<UnclosedStrings>(data_.as_slice())) {}

PDFDocument::~PDFDocument() = default;

Result<PDFDocument::Ptr> PDFDocument::open(PdfBytes data, std::string_view password,
                                           std::size_t cache_capacity) {
  // The `Key` argument lets `make_shared` reach the constructor; when `parse` fails the half-built
  // document is dropped and only the error returns.
  auto doc = std::make_shared<PDFDocument>(Key{}, std::move(data), cache_capacity);
  if (auto r = doc->parse(password); !r) return fail(std::move(r.error()));
  return Ptr(std::move(doc));
}

Result<PDFDocument::Ptr> PDFDocument::new_with_cache(ByteView data, std::string_view password,
                                                     std::size_t cache_capacity) {
  // The bytes are copied, so the caller's view need not outlive the document.
  return open(PdfBytes::owned(SharedBytes::copy_of(data)), password, cache_capacity);
}

Result<PDFDocument::Ptr> PDFDocument::new_with_cache(Bytes&& data, std::string_view password,
                                                     std::size_t cache_capacity) {
  // The buffer is moved in, with no copy.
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
  // The chain counts as broken when startxref is missing, a section fails to load, or nothing at
  // all was loaded.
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
  // A wrong password or a bad /Encrypt dictionary fails the whole open.
  if (auto r = setup_security(password); !r) return r;
  // The object streams are read once the handler exists, since they may be encrypted, and before
  // the catalog, which often lives in one.
  if (all_xrefs_are_fallback()) add_objstm_entries_to_fallback();
  load_catalog_and_info();
  return {};
}

PDFDict PDFDocument::with_direct_crypt_filters(const PDFDict& encrypt) const {
  // The trailer's dictionary is copied and left as it was; only the copy gets direct filters.
  PDFDict out = encrypt;
  auto cf = out.find("CF");
  if (cf == out.end()) return out;
  // The handler reads values as stored; /CF and each crypt filter in it may be indirect objects.
  // One that cannot be resolved stays a reference, which the handler refuses as before.
  const auto make_direct = [this](PDFObject& value) {
    // A value that is not a reference is kept as it is.
    if (!value.is_ref()) return;
    if (auto resolved = resolve_internal_shared(value)) value = **resolved;
  };
  make_direct(cf->second);
  // The test runs after `make_direct`, so a /CF given by reference is walked once resolved.
  if (PDFDict* filters = cf->second.dict_if()) {
    for (auto& [name, filter] : *filters) make_direct(filter);
  }
  return out;
}

Result<void> PDFDocument::setup_security(std::string_view password) {
  for (const XRef& xref : xrefs_) {
    const PDFObject* encrypt_ref = dict_get(xref.trailer, "Encrypt");
    if (encrypt_ref == nullptr) continue;
    // The chain of references is followed here rather than by resolve_internal_shared, to learn
    // the number of the dictionary at its end.
    std::optional<std::uint32_t> encrypt_objid;
    // The value is wrapped in a shared object so the loop can replace it with each resolved
    // target.
    SharedObject encrypt = std::make_shared<const PDFObject>(*encrypt_ref);
    std::unordered_set<std::uint32_t> seen;
    while (const PDFObjRef* ref = encrypt->ref_if()) {
      // A reference chain that returns to a number already seen, such as object 5 naming itself,
      // fails instead of looping forever.
      if (!seen.insert(ref->objid).second) {
        return fail(PdfError::syntax("circular reference detected for obj " +
                                     std::to_string(ref->objid)));
      }
      // After the loop this holds the number of the last reference, which is the dictionary's own
      // object.
      encrypt_objid = ref->objid;
      auto next = getobj_shared(ref->objid);
      if (!next) return fail(std::move(next.error()));
      encrypt = std::move(*next);
    }
    const PDFDict* encrypt_dict = encrypt->dict_if();
    if (encrypt_dict == nullptr) return fail(PdfError::type_error("dict", encrypt->type_name()));
    std::vector<Bytes> doc_id;
    // An /ID that is not an array gives an empty id, and parts that are not strings are skipped.
    if (const PDFObject* id = dict_get(xref.trailer, "ID"); id && id->array_if()) {
      for (const PDFObject& part : *id->array_if()) {
        if (const Bytes* s = part.string_if()) doc_id.push_back(*s);
      }
    }
    auto handler =
        create_security_handler(with_direct_crypt_filters(*encrypt_dict), doc_id, password);
    if (!handler) return fail(std::move(handler.error()));
    security_handler_ = std::move(*handler);
    // A direct /Encrypt dictionary leaves `encrypt_objid_` and `encrypt_object_` unset.
    if (encrypt_objid) {
      encrypt_objid_ = encrypt_objid;
      encrypt_object_ = std::move(encrypt);
    }
    // Whatever was read before the handler existed was read without deciphering: drop it, so
    // that no value depends on whether it was fetched before or after.
    {
      // The cache is replaced with a new one of the same capacity while holding its lock.
      std::lock_guard lock(cache_.mutex);
      cache_.value = ObjectCache(cache_.value.capacity());
    }
    objstm_cache_ = std::make_unique<DecodedObjStmCache>();
    objstm_index_.reset();
    // Only the first trailer that has /Encrypt is used; later ones are not looked at.
    return {};
  }
  // With no /Encrypt in any trailer, no handler is set.
  return {};
}

void PDFDocument::load_catalog_and_info() {
  for (const XRef& xref : xrefs_) {
    // The first /Root that resolves to a dictionary wins, in section order.
    if (const PDFObject* root = dict_get(xref.trailer, "Root"); root && catalog_.empty()) {
      if (auto resolved = resolve_internal(*root); resolved && resolved->dict_if()) {
        catalog_ = std::move(*resolved->dict_if());
      }
    }
    // Every /Info that resolves to a dictionary is kept, in section order.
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
    // Ids are sorted within each section and may repeat across sections.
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
  // Ids are merged across sections, sorted and deduplicated.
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

const PageIndex& PDFDocument::page_index() const {
  // `call_once` builds the index on the first call, even when threads race; later calls return the
  // same one.
  std::call_once(page_index_once_, [this] {
    page_index_ = std::make_shared<const PageIndex>(PageIndex::create(*this));
  });
  return *page_index_;
}

std::uint64_t PDFDocument::get_page_count() const {
  // A missing /Pages, an unresolvable reference, a non-dictionary or a non-integer /Count all give
  // 0.
  const PDFObject* pages = dict_get(catalog_, "Pages");
  if (pages == nullptr) return 0;
  const PDFDict* dict = pages->dict_if();
  SharedObject resolved;
  if (pages->ref_if() != nullptr) {
    auto target = resolve_internal_shared(*pages);
    if (!target) return 0;
    resolved = std::move(*target);
    dict = resolved->dict_if();
  }
  if (dict == nullptr) return 0;
  const PDFObject* count = dict_get(*dict, "Count");
  if (count == nullptr || count->int_if() == nullptr) return 0;
  // A negative count carried over bit for bit would be near 2^64 and never end a loop.
  const std::int64_t value = *count->int_if();
  // A /Count of -1 gives 0.
  return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

Result<std::vector<Rect>> PDFDocument::page_mediaboxes() const {
  return page_index().mediaboxes(*this);
}

PageIterator PDFDocument::create_pages() const { return PDFPage::create_pages(*this); }

void PDFDocument::cache_page(std::size_t index, std::shared_ptr<const PDFPage> page) const {
  std::lock_guard lock(page_cache_.mutex);
  page_cache_.value.insert(index, std::move(page));
}

std::shared_ptr<const PDFPage> PDFDocument::get_cached_page(std::size_t index) const {
  std::lock_guard lock(page_cache_.mutex);
  return page_cache_.value.get(index);
}

// Lookup and insert take the lock separately, so two threads may both build the same page; each
// returns its own copy.
Result<std::shared_ptr<const PDFPage>> PDFDocument::get_page_cached(std::size_t index) const {
  if (auto cached = get_cached_page(index)) return cached;
  auto page = PDFPage::get_page_by_index(*this, index);
  if (!page) return fail(std::move(page.error()));
  auto shared = std::make_shared<const PDFPage>(std::move(*page));
  cache_page(index, shared);
  return shared;
}

Result<PageLabels> PDFDocument::get_page_labels() const {
  const PDFObject* entry = dict_get(catalog_, "PageLabels");
  // A catalog without /PageLabels is an error, not an empty result.
  if (entry == nullptr) return fail(PdfError::no_page_labels());
  auto labels = resolve_internal_shared(*entry);
  if (!labels) return fail(std::move(labels.error()));
  // The page count passed in is 0 when /Pages or /Count cannot be read.
  return PageLabels::create(*this, **labels, get_page_count());
}

}  // namespace veltrin
