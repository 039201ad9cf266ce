// The whole-file scan used when the cross-reference data is missing or unreadable: every object
// header in the file, the trailer, and the objects held in object streams.
#include <mutex>

#include "core/document/byte_scan.hpp"
#include "core/document/catalog.hpp"
#include "core/parser/parser.hpp"

namespace veltrin {

Result<XRef> PDFDocument::load_xref_fallback() const {
  XRef xref;
  xref.is_fallback = true;
  for (const scan::ObjectHeader& h : scan::scan_object_headers(data_.as_slice())) {
    if (!h.objid || !h.genno) continue;
    // The last header of an object number in the file wins.
    xref.offsets[*h.objid] = XRefEntry{h.offset, *h.genno, false, std::nullopt};
  }
  if (xref.offsets.empty()) return fail(PdfError::no_valid_xref());
  xref.trailer = find_trailer();
  // A damaged file with cross-reference streams has no trailer keyword; its newest stream's
  // dictionary carries the same entries.
  if (xref.trailer.empty()) xref.trailer = find_xref_stream_trailer();
  return xref;
}

PDFDict PDFDocument::find_trailer() const {
  const ByteView data = data_.as_slice();
  auto at = scan::find_trailer_keyword(data);
  if (!at) return {};
  const std::size_t i = scan::skip_space(data, *at + 7);
  if (!scan::starts_with(data, i, "<<")) return {};
  PDFParser parser = PDFParser::borrowed(data.subspan(i));
  auto obj = parser.parse_object();
  if (!obj || obj->dict_if() == nullptr) return {};
  return std::move(*obj->dict_if());
}

PDFDict PDFDocument::find_xref_stream_trailer() const {
  const ByteView file = data_.as_slice();
  const std::vector<scan::ObjectHeader> headers = scan::scan_object_headers(file);
  const std::vector<std::size_t> endstreams = scan::find_all(file, "endstream");
  for (std::size_t k = headers.size(); k-- > 0;) {
    const std::size_t parse_end = k + 1 < headers.size() ? headers[k + 1].offset : file.size();
    auto obj = parse_object_bounded(headers[k].offset, parse_end, true, &endstreams);
    if (!obj || obj->stream_if() == nullptr) continue;
    const PDFObject* type = obj->stream_if()->get("Type");
    if (type == nullptr || type->name_if() == nullptr || *type->name_if() != "XRef") continue;
    PDFDict trailer = std::move(obj->stream_if()->attrs);
    for (const char* key : {"Length", "Filter", "DecodeParms", "W", "Index"}) {
      trailer.erase(std::string(key));
    }
    return trailer;
  }
  return {};
}

void PDFDocument::add_objstm_entries_to_fallback() {
  if (xrefs_.empty()) return;
  auto index = std::make_shared<const ObjStmIndex>(build_objstm_index());
  XRef& section = xrefs_.back();
  for (const auto& [objid, loc] : *index) {
    // An object with its own header in the file keeps it.
    section.offsets.try_emplace(objid, XRefEntry{loc.index, 0, true, loc.stream_objid});
  }
  std::unique_lock lock(objstm_index_mutex_);
  objstm_index_ = std::move(index);
}

}  // namespace veltrin
