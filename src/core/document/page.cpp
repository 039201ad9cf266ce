/*
 * Builds page values from a page's attribute dictionary and reads its content streams. Boxes and
 * numbers may be stored directly or behind references, and each lookup resolves them through the
 * document, dropping a malformed entry quietly instead of failing the page. get_page_by_index
 * takes a page's object from the document's page index, merges the entries inherited from its
 * parent into a copy of its dictionary, and passes that with the page's label to from_attrs. Pages
 * built this way hold no content buffers, so get_contents decodes the streams again on every call
 * under a byte budget.
 */
#include "core/document/page.hpp"

#include <algorithm>
#include <utility>

#include "core/document/page_index.hpp"
#include "core/document/page_iterator.hpp"

namespace veltrin {

namespace {

// Only an integer or a real counts; a reference gives nothing here, so callers resolve one level
// themselves.
std::optional<double> direct_number(const PDFObject& obj) {
  if (const std::int64_t* i = obj.int_if()) return static_cast<double>(*i);
  if (const double* d = obj.real_if()) return *d;
  return std::nullopt;
}

// Decrypted and decoded with the stream's own numbers, at most `max_out` bytes; nothing when
// decoding fails.
std::optional<Bytes> decode_content(const PDFStream& stream, const PDFDocument& doc,
                                    std::size_t max_out) {
  // A stream without its own object and generation numbers is decoded as object 0, generation 0.
  auto data = doc.decode_stream_with_objid(stream, stream.objid.value_or(0),
                                           static_cast<std::uint16_t>(stream.genno.value_or(0)),
                                           max_out);
  if (!data) return std::nullopt;
  return std::move(*data);
}

}  // namespace

std::optional<Rect> PDFPage::parse_box_obj(const PDFObject& obj, const PDFDocument& doc) {
  const PDFArray* array = obj.array_if();
  SharedObject resolved;
  // Only one level of indirection is followed for the array; the shared pointer keeps the resolved
  // array alive while its elements are read.
  if (obj.ref_if() != nullptr) {
    auto target = doc.resolve_internal_shared(obj);
    if (!target) return std::nullopt;
    resolved = std::move(*target);
    array = resolved->array_if();
  }
  if (array == nullptr || array->size() != 4) return std::nullopt;
  double v[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const PDFObject& element = (*array)[i];
    std::optional<double> number = direct_number(element);
    // Any array element may be an indirect object; a number through a reference is a number.
    if (!number && element.ref_if() != nullptr) {
      if (auto target = doc.resolve_internal_shared(element)) number = direct_number(**target);
    }
    if (!number) return std::nullopt;
    v[i] = *number;
  }
  return Rect{v[0], v[1], v[2], v[3]};
}

std::optional<Rect> PDFPage::parse_box(const PDFDict& attrs, std::string_view key,
                                       const PDFDocument& doc) {
  const PDFObject* value = dict_get(attrs, key);
  if (value == nullptr) return std::nullopt;
  return parse_box_obj(*value, doc);
}

Result<PDFPage> PDFPage::from_attrs(std::uint32_t pageid, PDFDict attrs,
                                    std::optional<std::string> label, const PDFDocument& doc) {
  PDFPage page;
  page.mediabox = parse_box(attrs, "MediaBox", doc);
  if (!page.mediabox) return fail(PdfError::syntax("MediaBox missing"));
  page.cropbox = parse_box(attrs, "CropBox", doc);
  if (!page.cropbox) page.cropbox = page.mediabox;
  page.bleedbox = parse_box(attrs, "BleedBox", doc);
  page.trimbox = parse_box(attrs, "TrimBox", doc);
  page.artbox = parse_box(attrs, "ArtBox", doc);

  // A Rotate of -90 gives -90 % 360 = -90, plus 360 is 270, which stays 270; 450 gives 90. A
  // missing or non-integer Rotate leaves 0.
  if (const PDFObject* rotate = dict_get(attrs, "Rotate"); rotate && rotate->int_if()) {
    // Non-negative remainder; angles that are not multiples of 90 are kept as they are.
    page.rotate = ((*rotate->int_if() % 360) + 360) % 360;
  }
  if (const PDFObject* unit = dict_get(attrs, "UserUnit")) {
    if (auto number = direct_number(*unit)) page.user_unit = *number;
  }
  if (const PDFObject* annots = dict_get(attrs, "Annots")) page.annots = *annots;
  // A direct dictionary is copied; a reference is followed once, and any other value, or a failed
  // lookup, leaves the resources empty.
  if (const PDFObject* resources = dict_get(attrs, "Resources")) {
    if (const PDFDict* direct = resources->dict_if()) {
      page.resources = *direct;
    } else if (resources->ref_if() != nullptr) {
      auto resolved = doc.resolve_internal_shared(*resources);
      if (resolved && (*resolved)->dict_if()) page.resources = *(*resolved)->dict_if();
    }
  }

  page.pageid = pageid;
  page.attrs = std::move(attrs);
  page.label = std::move(label);
  return page;
}

std::vector<Bytes> PDFPage::parse_contents(const PDFDict& attrs, const PDFDocument& doc,
                                           std::size_t max_total) {
  std::vector<Bytes> out;
  std::size_t total = 0;
  // False once a stream would pass the budget; that stream and the rest are left out.
  // Decoding stops one byte past what is left, which is enough to tell that a stream passes it.
  const auto room = [&] { return std::min(max_total - total, max_total - 1) + 1; };
  // With max_total 100 and 30 bytes taken, room() is 71: a stream decoding to 71 bytes fails take
  // and ends the list, while one of 70 fits. The min with max_total - 1 keeps the + 1 from
  // wrapping when max_total is the largest size_t.
  const auto take = [&](Bytes data) {
    if (data.size() > max_total - total) return false;
    total += data.size();
    out.push_back(std::move(data));
    return true;
  };
  const PDFObject* contents = dict_get(attrs, "Contents");
  if (contents == nullptr) return out;
  auto resolved = doc.resolve_internal_shared(*contents);
  if (!resolved) return out;
  if (const PDFStream* stream = (*resolved)->stream_if()) {
    // A lone stream that passes the budget is not taken, so the result is then empty.
    if (auto data = decode_content(*stream, doc, room())) take(std::move(*data));
    return out;
  }
  const PDFArray* array = (*resolved)->array_if();
  if (array == nullptr) return out;
  // An element that cannot be resolved, is not a stream or fails to decode is skipped; the first
  // stream that passes the budget stops the loop.
  for (const PDFObject& element : *array) {
    auto target = doc.resolve_internal_shared(element);
    if (!target) continue;
    const PDFStream* stream = (*target)->stream_if();
    if (stream == nullptr) continue;
    if (auto data = decode_content(*stream, doc, room()); data && !take(std::move(*data))) break;
  }
  return out;
}

std::vector<Bytes> PDFPage::get_contents(const PDFPage& page, const PDFDocument& doc) {
  // Otherwise the streams are decoded anew on each call, with the default budget.
  if (!page.contents.empty()) return page.contents;
  return parse_contents(page.attrs, doc);
}

PageIterator PDFPage::create_pages(const PDFDocument& doc) { return PageIterator(doc); }

Result<PDFPage> PDFPage::get_page_by_index(const PDFDocument& doc, std::size_t index) {
  const PageIndex& page_index = doc.page_index();
  if (index >= page_index.len()) {
    return fail(PdfError::invalid_argument("page index out of range"));
  }
  const PageRef& ref = page_index.pages[index];
  auto object = doc.getobj_shared(ref.objid);
  if (!object) return fail(std::move(object.error()));
  const PDFDict* dict = (*object)->dict_if();
  if (dict == nullptr) return fail(PdfError::syntax("Page object missing dict"));
  // The stored dictionary is copied, so merging the inherited entries leaves the shared object
  // untouched.
  PDFDict attrs = *dict;
  if (ref.inherited) InheritedNode::apply_to(*ref.inherited, attrs);
  return from_attrs(ref.objid, std::move(attrs), ref.label, doc);
}

}  // namespace veltrin
