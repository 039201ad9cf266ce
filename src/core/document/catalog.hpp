// The opened PDF file: its cross-reference sections, trailer, catalog and information
// dictionaries, decryption, object resolution and Flate stream decoding. Immutable after opening
// except for its caches, and shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/document/lru_cache.hpp"
#include "core/document/pdf_bytes.hpp"
#include "core/document/resolving.hpp"
#include "core/document/security/handler.hpp"
#include "core/document/xref.hpp"
#include "core/error/error.hpp"
#include "core/font/font_fwd.hpp"
#include "core/model/objects.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

// Built by the page and font code; the document only keeps them.
struct PDFPage;
struct PageIndex;
class PageIterator;
class PageLabels;
struct EncodingMap;
struct DecodedObjStm;
class DecodedObjStmCache;
class UnclosedStrings;

using SharedObject = std::shared_ptr<const PDFObject>;
// A cached object with what its lookup depended on, so that it is handed out only where a fresh
// lookup would give the same value.
struct CachedObject {
  SharedObject object;
  LookupDeps deps;
};
using ObjectCache = LruCache<std::uint32_t, CachedObject>;
using PageCache = LruCache<std::size_t, PDFPage>;
using FontEncodingCache = std::unordered_map<std::uint32_t, std::shared_ptr<const EncodingMap>>;

// A font object reached through a reference in a resource dictionary. The resource name is not
// part of the key: a font whose dictionary names no font is cached without a name, and each
// page run gives it the name it was selected under.
struct FontCacheKey {
  std::uint32_t objid = 0;
  std::uint32_t genno = 0;
  bool operator==(const FontCacheKey&) const = default;
};
struct FontCacheKeyHash {
  std::size_t operator()(const FontCacheKey& key) const noexcept;
};
// A font built from its dictionary, with the decoded size of the font program it read, which a
// page run counts against its budget whether the font was built or taken from the cache.
struct BuiltFont {
  std::shared_ptr<const PDFCIDFont> font;
  std::size_t program_bytes = 0;
  // The program did not fit in what was left of the budget and was not read: the font is not
  // what its dictionary alone would give, so it is never cached.
  bool program_left_out = false;
};
struct CachedFont {
  BuiltFont built;
  LookupDeps deps;
};
using FontCache = std::unordered_map<FontCacheKey, CachedFont, FontCacheKeyHash>;
using FontBuilder = std::function<BuiltFont()>;

// Where the object-stream index found an object: the stream's number and the position in it.
struct ObjStmLocation {
  std::uint32_t stream_objid;
  std::size_t index;
};
using ObjStmIndex = std::unordered_map<std::uint32_t, ObjStmLocation>;

// A value and the mutex that guards it; holders never build anything while locked.
template <typename T>
struct Guarded {
  template <typename... Args>
  explicit Guarded(Args&&... args) : value(std::forward<Args>(args)...) {}
  std::mutex mutex;
  T value;
};

class PDFDocument {
  // Only the constructors below can make one, but make_shared must reach the constructor.
  struct Key {
    explicit Key() = default;
  };

 public:
  using Ptr = std::shared_ptr<const PDFDocument>;
  static constexpr std::size_t kPageCacheCapacity = 64;

  // Copies the caller's bytes once.
  static Result<Ptr> new_with_cache(ByteView data, std::string_view password,
                                    std::size_t cache_capacity);
  // Takes an owned byte list over without copying it.
  static Result<Ptr> new_with_cache(Bytes&& data, std::string_view password,
                                    std::size_t cache_capacity);
  // Shares the caller's buffer.
  static Result<Ptr> new_from_bytes_with_cache(SharedBytes buffer, std::string_view password,
                                               std::size_t cache_capacity);
  // Shares a file mapping; it stays mapped while any slice of it lives.
  static Result<Ptr> new_from_mmap_with_cache(const MemoryMap& map, std::string_view password,
                                              std::size_t cache_capacity);

  PDFDocument(Key, PdfBytes data, std::size_t cache_capacity);
  PDFDocument(const PDFDocument&) = delete;
  PDFDocument& operator=(const PDFDocument&) = delete;
  ~PDFDocument();

  // ---- Opened state.
  const PdfBytes& data() const { return data_; }
  const std::vector<XRef>& xrefs() const { return xrefs_; }
  const PDFDict& catalog() const { return catalog_; }
  const std::vector<PDFDict>& info() const { return info_; }
  const SecurityHandlerPtr& security_handler() const { return security_handler_; }
  std::vector<PDFDict> get_trailers() const;
  // Per section in load order, its object numbers ascending.
  std::vector<std::vector<std::uint32_t>> get_xref_objids() const;
  // Every section's object numbers together, ascending, without duplicates.
  std::vector<std::uint32_t> get_objids() const;
  // True when every section (vacuously, when there is none) is the whole-file scan's.
  bool all_xrefs_are_fallback() const;

  // ---- Object resolution.
  // The object with that number, shared; every lookup error except a circular reference ends
  // as ObjectNotFound.
  Result<SharedObject> getobj_shared(std::uint32_t objid) const;
  Result<PDFObject> getobj(std::uint32_t objid) const;
  // The end of a reference chain (a non-reference is returned as a copy).
  Result<SharedObject> resolve_internal_shared(const PDFObject& obj) const;
  Result<SharedObject> resolve_shared(const PDFObject& obj) const {
    return resolve_internal_shared(obj);
  }
  Result<PDFObject> resolve_internal(const PDFObject& obj) const;
  Result<PDFObject> resolve(const PDFObject& obj) const { return resolve_internal(obj); }

  // The object whose header starts at `offset`. In a whole-file-scan section a stream's /Length
  // is not trusted: its data end before "endstream".
  Result<PDFObject> parse_object_at(std::size_t offset, bool fallback) const;
  // The object at position `index` of an object stream.
  Result<PDFObject> parse_object_from_stream(std::uint32_t stream_objid, std::size_t index) const;
  // An object found through the index of every object stream in the file (built on first use).
  Result<std::optional<PDFObject>> find_obj_in_objstms(std::uint32_t objid) const;
  // Strings and stream data deciphered with the handler; unchanged without one.
  PDFObject decrypt_object(PDFObject obj, std::uint32_t objid, std::uint16_t genno) const;

  // ---- Stream decoding: decryption when still needed, Flate, PNG predictors. Each decoding
  // step stops at limits::kMaxDecodedStreamSize bytes; `max_out` cuts the result shorter still
  // (the last step stops there, so a caller wanting only a prefix does not pay for the rest).
  static constexpr std::size_t kNoOutputLimit = std::numeric_limits<std::size_t>::max();
  Result<Bytes> decode_stream(const PDFStream& stream, std::size_t max_out = kNoOutputLimit) const;
  Result<Bytes> decode_stream_with_objid(const PDFStream& stream, std::uint32_t objid,
                                         std::uint16_t genno,
                                         std::size_t max_out = kNoOutputLimit) const;
  Result<Bytes> apply_filters(ByteView data, const PDFStream& stream,
                              std::size_t max_out = kNoOutputLimit) const;

  // ---- Pages (defined with the page code).
  // Built on the first call, by exactly one caller when several ask at once; fixed afterwards.
  const PageIndex& page_index() const;
  // The /Count of the catalog's /Pages as stored; 0 when it is missing, not a direct integer or
  // negative. The page index may hold more or fewer pages.
  std::uint64_t get_page_count() const;
  std::uint64_t page_count() const { return get_page_count(); }
  Result<std::vector<Rect>> page_mediaboxes() const;
  PageIterator create_pages() const;
  void cache_page(std::size_t index, std::shared_ptr<const PDFPage> page) const;
  // Null on a miss.
  std::shared_ptr<const PDFPage> get_cached_page(std::size_t index) const;
  // From the cache, or built and then cached; a page is never built under the cache's lock.
  Result<std::shared_ptr<const PDFPage>> get_page_cached(std::size_t index) const;
  // One label per page position, up to the declared page count; NoPageLabels without labels.
  Result<PageLabels> get_page_labels() const;

  // ---- Caches of the page and font code.
  // The code-to-text map of an indirect font encoding object (a name or an encoding
  // dictionary), built once per object number and shared; none for any other kind of object,
  // which is not cached. Defined with the font code.
  std::shared_ptr<const EncodingMap> get_or_build_font_encoding(std::uint32_t objid,
                                                                const PDFObject& encoding) const;
  // The font cached under `key` when its program fits in `program_room` bytes, else the one
  // `build` makes, which is kept unless its program was left out (unbounded: a document has few
  // fonts). `build` runs without the lock and must give the same font whenever it is called for
  // the same key with room for its program. Defined with the font code.
  BuiltFont get_or_build_font(const FontCacheKey& key, std::size_t program_room,
                              const FontBuilder& build) const;
  Guarded<PageCache>& page_cache() const { return page_cache_; }
  Guarded<FontEncodingCache>& font_encoding_cache() const { return font_encoding_cache_; }
  Guarded<FontCache>& font_cache() const { return font_cache_; }
  std::once_flag& page_index_once() const { return page_index_once_; }
  std::shared_ptr<const PageIndex>& page_index_slot() const { return page_index_; }
  // Object numbers held by the object cache, least recently used first.
  std::vector<std::uint32_t> cached_objids() const;

 private:
  static Result<Ptr> open(PdfBytes data, std::string_view password, std::size_t cache_capacity);

  // Opening steps.
  Result<void> parse(std::string_view password);
  Result<void> setup_security(std::string_view password);
  // A copy of the /Encrypt dictionary with /CF and its crypt filters made direct.
  PDFDict with_direct_crypt_filters(const PDFDict& encrypt) const;
  void load_catalog_and_info();
  Result<void> load_xrefs(std::uint64_t start);
  Result<XRef> load_xref_at(std::uint64_t pos) const;
  Result<XRef> load_traditional_xref(std::size_t pos) const;
  Result<XRef> load_xref_stream(std::uint64_t pos) const;
  Result<XRef> load_xref_fallback() const;
  PDFDict find_trailer() const;
  PDFDict find_xref_stream_trailer() const;
  void add_objstm_entries_to_fallback();

  // Resolution steps.
  Result<PDFObject> parse_object_bounded(std::size_t offset, std::size_t parse_end, bool fallback,
                                         const std::vector<std::size_t>* endstreams) const;
  std::optional<std::size_t> resolve_stream_length(const PDFDict& attrs) const;
  Result<std::shared_ptr<const DecodedObjStm>> decoded_objstm(std::uint32_t stream_objid) const;
  ObjStmIndex build_objstm_index() const;

  PdfBytes data_;
  std::vector<XRef> xrefs_;
  PDFDict catalog_;
  std::vector<PDFDict> info_;
  mutable Guarded<ObjectCache> cache_;
  mutable Guarded<PageCache> page_cache_;
  mutable Guarded<FontEncodingCache> font_encoding_cache_;
  mutable Guarded<FontCache> font_cache_;
  mutable std::shared_mutex objstm_index_mutex_;
  mutable std::shared_ptr<const ObjStmIndex> objstm_index_;
  SecurityHandlerPtr security_handler_;
  mutable std::once_flag page_index_once_;
  mutable std::shared_ptr<const PageIndex> page_index_;
  // Decoded object streams, so that reading the objects of one stream does not decode it again
  // for each of them.
  std::unique_ptr<DecodedObjStmCache> objstm_cache_;
  // Stray "(" in the file: every object parsed after one would otherwise rescan to the end.
  std::unique_ptr<UnclosedStrings> file_strings_;
  // The /Encrypt dictionary as the security handler was built from it. Its strings are not
  // enciphered, so it is never deciphered, and lookups of its number always give this copy.
  std::optional<std::uint32_t> encrypt_objid_;
  SharedObject encrypt_object_;
};

}  // namespace veltrin
