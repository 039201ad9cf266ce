// Fetching indirect objects: the section search, parsing at a file offset with the choice of a
// stream's data range, decryption of fetched objects, reference chains and the object cache.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "core/document/byte_scan.hpp"
#include "core/document/catalog.hpp"
#include "core/document/resolving.hpp"
#include "core/parser/parser.hpp"
#include "core/parser/unclosed_strings.hpp"

namespace veltrin {

namespace {

PdfError circular(std::uint32_t objid) {
  return PdfError::syntax("circular reference detected for obj " + std::to_string(objid));
}

bool is_name(const PDFObject* obj, std::string_view name) {
  return obj != nullptr && obj->name_if() != nullptr && *obj->name_if() == name;
}

}  // namespace

Result<SharedObject> PDFDocument::getobj_shared(std::uint32_t objid) const {
  // Object number 0 is never looked up; it is reported as not found.
  if (objid == 0) return fail(PdfError::object_not_found(0));
  // The guard's status refuses a lookup of objid that is already in progress further up (Circular)
  // or one nested too deeply (TooDeep).
  ResolvingGuard guard(this, objid);
  switch (guard.status()) {
    case ResolvingGuard::Status::Entered:
      break;
    case ResolvingGuard::Status::Circular:
      return fail(circular(objid));
    case ResolvingGuard::Status::TooDeep:
      return fail(PdfError::syntax("object lookups nested too deeply at obj " +
                                   std::to_string(objid)));
  }
  // The encryption dictionary comes back as held, before the cache or the sections are consulted,
  // so it is never decrypted here.
  if (encrypt_objid_ == objid) return encrypt_object_;
  {
    std::lock_guard lock(cache_.mutex);
    auto hit = cache_.value.get(objid);
    // A cached value is used only when its recorded dependencies allow reuse in this document, and
    // the guard adopts those dependencies as this lookup's own.
    if (hit && hit->deps.reusable_here(this)) {
      guard.adopt(hit->deps);
      return hit->object;
    }
  }
  // store wraps the parsed object for sharing and caches it together with the dependencies
  // gathered during this lookup.
  auto store = [&](PDFObject obj) -> SharedObject {
    auto shared = std::make_shared<const PDFObject>(std::move(obj));
    // A value shaped by a refused inner lookup is not what a lookup elsewhere would give.
    if (guard.deps().refused) return shared;
    auto entry = std::make_shared<const CachedObject>(CachedObject{shared, guard.deps()});
    std::lock_guard lock(cache_.mutex);
    cache_.value.insert(objid, std::move(entry));
    return shared;
  };
  // Sections are tried in order; an entry that is missing or fails to parse falls through to the
  // next section rather than failing the lookup.
  for (const XRef& xref : xrefs_) {
    auto it = xref.offsets.find(objid);
    if (it == xref.offsets.end()) continue;
    const XRefEntry& entry = it->second;
    if (entry.in_stream) {
      // A compressed entry that names no object stream cannot be read and is skipped.
      if (!entry.stream_objid) continue;
      // The object stream was deciphered as a whole; its objects are not deciphered again.
      if (auto obj = parse_object_from_stream(*entry.stream_objid, entry.offset)) {
        return store(std::move(*obj));
      }
      continue;
    }
    auto obj = parse_object_at(entry.offset, xref.is_fallback);
    if (!obj) continue;
    if (security_handler_) {
      *obj = decrypt_object(std::move(*obj), objid, static_cast<std::uint16_t>(entry.genno));
    } else if (PDFStream* stream = obj->stream_if()) {
      // A stream knows the object it was read as, so that work done on it (an image exported)
      // can be found again however often it is read.
      stream->set_objid(objid, static_cast<std::uint16_t>(entry.genno));
    }
    return store(std::move(*obj));
  }
  // When every section is a fallback one, object streams are not searched for numbers those
  // sections lack.
  if (all_xrefs_are_fallback()) return fail(PdfError::object_not_found(objid));
  auto found = find_obj_in_objstms(objid);
  // A failed search and a search that finds nothing both end as not found.
  if (!found || !*found) return fail(PdfError::object_not_found(objid));
  return store(std::move(**found));
}

Result<PDFObject> PDFDocument::getobj(std::uint32_t objid) const {
  auto shared = getobj_shared(objid);
  if (!shared) return fail(std::move(shared.error()));
  return **shared;
}

Result<SharedObject> PDFDocument::resolve_internal_shared(const PDFObject& obj) const {
  const PDFObjRef* ref = obj.ref_if();
  // A direct value is copied into a new shared object, and nothing is fetched.
  if (ref == nullptr) return std::make_shared<const PDFObject>(obj);
  std::unordered_set<std::uint32_t> seen{ref->objid};
  auto current = getobj_shared(ref->objid);
  // Each step fetches a number not seen before, so the chain ends.
  while (current && (*current)->ref_if() != nullptr) {
    const std::uint32_t next = (*current)->ref_if()->objid;
    // For A naming B and B naming A: seen holds A, fetching A gives B, which is added, and
    // fetching B gives A, which is already seen, so A is reported as circular.
    if (!seen.insert(next).second) return fail(circular(next));
    current = getobj_shared(next);
  }
  return current;
}

Result<PDFObject> PDFDocument::resolve_internal(const PDFObject& obj) const {
  // A direct value is returned as is, without the shared copy.
  if (obj.ref_if() == nullptr) return obj;
  auto shared = resolve_internal_shared(obj);
  if (!shared) return fail(std::move(shared.error()));
  return **shared;
}

Result<PDFObject> PDFDocument::parse_object_at(std::size_t offset, bool fallback) const {
  return parse_object_bounded(offset, data_.len(), fallback, nullptr);
}

std::optional<std::size_t> PDFDocument::resolve_stream_length(const PDFDict& attrs) const {
  const PDFObject* length = dict_get(attrs, "Length");
  if (length == nullptr) return std::nullopt;
  // A /Length that cannot be resolved (its own stream, a loop) counts as absent.
  auto resolved = resolve_internal(*length);
  // A zero or negative length also counts as absent, so the endstream search decides instead.
  if (!resolved || resolved->int_if() == nullptr || *resolved->int_if() < 1) return std::nullopt;
  return static_cast<std::size_t>(*resolved->int_if());
}

Result<PDFObject> PDFDocument::parse_object_bounded(
    std::size_t offset, std::size_t parse_end, bool fallback,
    const std::vector<std::size_t>* endstreams) const {
  const ByteView file = data_.as_slice();
  if (offset >= file.size()) {
    return fail(PdfError::syntax("object offset " + std::to_string(offset) +
                                 " exceeds file size " + std::to_string(file.size())));
  }
  // The window runs from offset to parse_end, clipped to the file, and must hold the object
  // number, the generation and obj, then the object.
  const ByteView d = file.subspan(offset, std::min(parse_end, file.size()) - offset);
  auto num = scan::read_number(d);
  if (!num) return fail(std::move(num.error()));
  std::size_t i = scan::skip_space(d, num->consumed);
  auto gen = scan::read_number(d.subspan(i));
  if (!gen) return fail(std::move(gen.error()));
  i = scan::skip_space(d, i + gen->consumed);
  if (!scan::starts_with(d, i, "obj")) {
    const std::size_t at = offset + i;
    const ByteView next = file.subspan(at, std::min<std::size_t>(10, file.size() - at));
    return fail(PdfError::syntax("expected 'obj' at offset " + std::to_string(offset) + ", got " +
                                 scan::lossy_utf8(next)));
  }
  i = scan::skip_space(d, i + 3);
  PDFParser parser = PDFParser::borrowed(d.subspan(i));
  // Unclosed strings are tracked at file offsets, hence offset + i as the start of the parsed
  // slice.
  parser.base().track_unclosed(file_strings_.get(), offset + i);
  auto obj = parser.parse_object();
  if (!obj) return fail(std::move(obj.error()));
  PDFDict* dict = obj->dict_if();
  if (dict == nullptr) return obj;

  const ByteView rest = parser.remaining();
  const std::size_t kw = scan::skip_space(rest, 0);
  if (!scan::starts_with(rest, kw, "stream")) return obj;
  // Data starts after the stream keyword plus one optional CR, then one optional LF: both are
  // skipped for CR LF, and one byte for a lone CR or LF.
  std::size_t start = static_cast<std::size_t>(rest.data() - file.data()) + kw + 6;
  if (start < file.size() && file[start] == '\r') ++start;
  if (start < file.size() && file[start] == '\n') ++start;

  std::optional<std::size_t> length;
  const PDFObject* type = dict_get(*dict, "Type");
  // The declared /Length is used only for objects from non-fallback sections and for streams not
  // typed XRef or ObjStm, and only when it fits in the rest of the file.
  if (!fallback && !is_name(type, "XRef") && !is_name(type, "ObjStm")) {
    auto declared = resolve_stream_length(*dict);
    if (declared && *declared <= file.size() - start) length = declared;
  }
  if (!length) {
    if (endstreams != nullptr) {
      // endstreams must be sorted ascending. The first one at or after start ends the data, less
      // the whitespace before it: with start 100, endstream at 150 and a newline at 149, the
      // length is 49.
      auto it = std::lower_bound(endstreams->begin(), endstreams->end(), start);
      if (it != endstreams->end()) {
        std::size_t end = *it;
        while (end > start && scan::is_space(file[end - 1])) --end;
        length = end - start;
      }
    } else {
      length = scan::find_endstream(file.subspan(start));
    }
    // When no end is found, the data runs to the end of the file.
    if (!length) length = file.size() - start;
  }
  // The stream's data is a slice of the document's shared bytes.
  return PDFObject::stream(PDFStream(std::move(*dict), data_.as_bytes().slice(start, *length)));
}

PDFObject PDFDocument::decrypt_object(PDFObject obj, std::uint32_t objid,
                                      std::uint16_t genno) const {
  if (!security_handler_) return obj;
  // Strings are deciphered with the object's number and generation, and arrays and dictionaries
  // recurse into every value; other kinds are returned unchanged.
  switch (obj.type()) {
    case PDFObject::Type::String:
      return PDFObject::string(
          security_handler_->decrypt_string(objid, genno, *obj.string_if()));
    case PDFObject::Type::Array:
      for (PDFObject& element : *obj.array_if()) {
        element = decrypt_object(std::move(element), objid, genno);
      }
      return obj;
    case PDFObject::Type::Dict:
      for (auto& [key, value] : *obj.dict_if()) {
        value = decrypt_object(std::move(value), objid, genno);
      }
      return obj;
    case PDFObject::Type::Stream: {
      PDFStream& stream = *obj.stream_if();
      // The stream's dictionary values are deciphered before its data, and the data call receives
      // the deciphered attrs.
      for (auto& [key, value] : stream.attrs) {
        value = decrypt_object(std::move(value), objid, genno);
      }
      stream.set_objid(objid, genno);
      stream.set_rawdata_decrypted(
          security_handler_->decrypt_stream(objid, genno, stream.rawdata, stream.attrs));
      return obj;
    }
    default:
      return obj;
  }
}

}  // namespace veltrin
