// Objects stored in object streams: reading one by its position, the decoded-stream cache, and
// the index of every object stream in the file for objects the sections do not place.
#include <algorithm>
#include <string>

#include "core/document/byte_scan.hpp"
#include "core/document/catalog.hpp"
#include "core/document/objstm_cache.hpp"
#include "core/document/resolving.hpp"
#include "core/parser/parser.hpp"

namespace veltrin {

namespace {

std::string num(std::uint64_t v) { return std::to_string(v); }

// N or First: present, an integer, not negative.
Result<std::uint64_t> objstm_count(const PDFStream& stream, const char* key) {
  const PDFObject* value = stream.get(key);
  if (value == nullptr) return fail(PdfError::syntax(std::string("missing ") + key + " in ObjStm"));
  auto v = value->as_int();
  if (!v) return fail(std::move(v.error()));
  if (*v < 0) {
    return fail(PdfError::syntax(std::string("invalid ") + key + " in ObjStm: " +
                                 std::to_string(*v)));
  }
  return static_cast<std::uint64_t>(*v);
}

// The checks that depend only on the stream, then its header of N number and offset pairs.
void read_objstm_header(const PDFStream& stream, DecodedObjStm& out) {
  const std::uint64_t len = out.data.size();
  auto n = objstm_count(stream, "N");
  if (!n) return void(out.stream_error = std::move(n.error()));
  auto first = objstm_count(stream, "First");
  if (!first) return void(out.stream_error = std::move(first.error()));
  if (*first > len) {
    out.stream_error = PdfError::syntax("First " + num(*first) + " exceeds ObjStm data length " +
                                        num(len));
    return;
  }
  if (*n > len) {
    out.stream_error =
        PdfError::syntax("N " + num(*n) + " exceeds ObjStm data length " + num(len));
    return;
  }
  out.n = *n;
  out.first = *first;
  std::vector<std::uint64_t> offsets;
  // Each pair takes at least four header bytes, so N alone (up to the decoded length) does not
  // size the reservation.
  offsets.reserve(std::size_t(std::min(*n, *first / 4 + 1)));
  PDFParser parser = PDFParser::borrowed(ByteView(out.data).first(std::size_t(*first)));
  for (std::uint64_t i = 0; i < *n; ++i) {
    for (int field = 0; field < 2; ++field) {
      auto obj = parser.parse_object();
      if (!obj) return void(out.offsets = fail(std::move(obj.error())));
      const std::int64_t* v = obj->int_if();
      if (v == nullptr) {
        out.offsets = fail(PdfError::type_error("int", obj->type_name()));
        return;
      }
      if (field == 1) {
        if (*v < 0) {
          out.offsets =
              fail(PdfError::syntax("negative ObjStm object offset: " + std::to_string(*v)));
          return;
        }
        offsets.push_back(static_cast<std::uint64_t>(*v));
      }
    }
  }
  out.offsets = std::move(offsets);
}

}  // namespace

Result<std::shared_ptr<const DecodedObjStm>> PDFDocument::decoded_objstm(
    std::uint32_t stream_objid) const {
  // While the stream's own lookup (or one it needs) is in progress, the cache must not hide the
  // loop: the cached entry is used only where decoding afresh would give the same bytes.
  if (auto hit = objstm_cache_->get(stream_objid); hit && hit->deps.reusable_here(this)) {
    ResolvingGuard::Scope scope;
    scope.adopt(hit->deps);
    return hit;
  }
  ResolvingGuard::Scope scope;
  auto obj = getobj_shared(stream_objid);
  if (!obj) return fail(std::move(obj.error()));
  const PDFStream* stream = (*obj)->stream_if();
  if (stream == nullptr) return fail(PdfError::type_error("stream", (*obj)->type_name()));
  // A fetched stream is already deciphered, so decoding does not decipher it again.
  auto decoded = decode_stream(*stream);
  if (!decoded) return fail(std::move(decoded.error()));
  auto entry = std::make_shared<DecodedObjStm>();
  entry->data = std::move(*decoded);
  entry->strings.emplace(ByteView(entry->data));
  read_objstm_header(*stream, *entry);
  entry->deps = scope.deps();
  if (!entry->deps.refused) objstm_cache_->insert(stream_objid, entry);
  return entry;
}

Result<PDFObject> PDFDocument::parse_object_from_stream(std::uint32_t stream_objid,
                                                        std::size_t index) const {
  auto decoded = decoded_objstm(stream_objid);
  if (!decoded) return fail(std::move(decoded.error()));
  const DecodedObjStm& objstm = **decoded;
  if (objstm.stream_error) return fail(*objstm.stream_error);
  if (index >= objstm.n) {
    return fail(PdfError::syntax("index " + num(index) + " >= N " + num(objstm.n)));
  }
  if (!objstm.offsets) return fail(objstm.offsets.error());
  const std::uint64_t offset = (*objstm.offsets)[index];
  std::uint64_t pos = 0;
  if (__builtin_add_overflow(objstm.first, offset, &pos)) {
    return fail(PdfError::syntax("ObjStm offset overflow: first " + num(objstm.first) +
                                 " + offset " + num(offset)));
  }
  if (pos > objstm.data.size()) {
    return fail(PdfError::syntax("ObjStm object offset " + num(pos) + " exceeds data length " +
                                 num(objstm.data.size())));
  }
  PDFParser parser = PDFParser::borrowed(ByteView(objstm.data).subspan(std::size_t(pos)));
  parser.base().track_unclosed(&*objstm.strings, std::size_t(pos));
  return parser.parse_object();
}

Result<std::optional<PDFObject>> PDFDocument::find_obj_in_objstms(std::uint32_t objid) const {
  std::shared_ptr<const ObjStmIndex> index;
  {
    // Only the pointer is copied under the lock: fetching the object stream below may come back
    // here on this thread, and must not wait behind a writer for a lock it already holds.
    std::shared_lock lock(objstm_index_mutex_);
    index = objstm_index_;
  }
  if (!index) {
    // Decoding the object streams may look objects up, and a miss would build the index again
    // from inside its own build: on this thread such lookups find nothing through it instead.
    if (ResolvingGuard::building_index(this)) {
      ResolvingGuard::note_index(true);
      return std::optional<PDFObject>();
    }
    ResolvingGuard::IndexBuild build(this);
    auto built = std::make_shared<const ObjStmIndex>(build_objstm_index());
    std::unique_lock lock(objstm_index_mutex_);
    objstm_index_ = built;
    index = std::move(built);
  }
  ResolvingGuard::note_index(false);
  auto it = index->find(objid);
  if (it == index->end()) return std::optional<PDFObject>();
  auto obj = parse_object_from_stream(it->second.stream_objid, it->second.index);
  if (!obj) return fail(std::move(obj.error()));
  return std::optional<PDFObject>(std::move(*obj));
}

ObjStmIndex PDFDocument::build_objstm_index() const {
  const ByteView file = data_.as_slice();
  const std::vector<scan::ObjectHeader> headers = scan::scan_object_headers(file);
  const std::vector<std::size_t> endstreams = scan::find_all(file, "endstream");
  ObjStmIndex index;
  for (std::size_t k = 0; k < headers.size(); ++k) {
    const scan::ObjectHeader& h = headers[k];
    if (!h.objid || !h.genno || *h.genno > 0xFFFF) continue;
    // A dictionary ends before the next header, so each object is parsed over its own bytes
    // only and the scan stays linear whatever the file holds.
    const std::size_t parse_end = k + 1 < headers.size() ? headers[k + 1].offset : file.size();
    auto obj = parse_object_bounded(h.offset, parse_end, true, &endstreams);
    if (!obj || obj->stream_if() == nullptr) continue;
    const PDFStream& stream = *obj->stream_if();
    const PDFObject* type = stream.get("Type");
    if (type == nullptr || type->name_if() == nullptr || *type->name_if() != "ObjStm") continue;
    auto decoded = decode_stream_with_objid(stream, *h.objid, static_cast<std::uint16_t>(*h.genno));
    if (!decoded) continue;
    const PDFObject* n = stream.get("N");
    const PDFObject* first = stream.get("First");
    if (!n || !n->int_if() || !first || !first->int_if()) continue;
    if (*first->int_if() < 0 || std::uint64_t(*first->int_if()) > decoded->size()) continue;
    PDFParser parser =
        PDFParser::borrowed(ByteView(*decoded).first(std::size_t(*first->int_if())));
    // Each pair consumes header bytes or fails, so a huge N ends with the header.
    for (std::int64_t i = 0; i < *n->int_if(); ++i) {
      auto number = parser.parse_object();
      if (!number || !number->int_if()) break;
      auto offset = parser.parse_object();
      if (!offset || !offset->int_if()) break;
      index.try_emplace(static_cast<std::uint32_t>(*number->int_if()),
                        ObjStmLocation{*h.objid, static_cast<std::size_t>(i)});
    }
  }
  return index;
}

}  // namespace veltrin
