// Reading the chain of cross-reference sections: classic tables, cross-reference streams and
// hybrid files joined by /XRefStm and /Prev.
#include <string>
#include <unordered_set>

#include "core/document/byte_scan.hpp"
#include "core/document/catalog.hpp"
#include "core/limits.hpp"
#include "core/parser/parser.hpp"

namespace veltrin {

namespace {

// A trailer position given as a direct integer; a negative value wraps to a huge position.
std::optional<std::uint64_t> position_entry(const PDFDict& trailer, std::string_view key) {
  const PDFObject* value = dict_get(trailer, key);
  // A reference or any non-integer counts as absent, so the chain stops there instead of failing.
  if (value == nullptr || value->int_if() == nullptr) return std::nullopt;
  return static_cast<std::uint64_t>(*value->int_if());
}

// Moves past the rest of the line and then every CR or LF, so CRLF, a lone CR and blank lines all
// end at the next content.
std::size_t skip_to_next_line(ByteView d, std::size_t i) {
  while (i < d.size() && d[i] != '\r' && d[i] != '\n') ++i;
  while (i < d.size() && (d[i] == '\r' || d[i] == '\n')) ++i;
  return i;
}

// Entry fields are split by spaces only; if the type letter is missing, the line-break byte is
// read as the type and the entry is not recorded.
std::size_t skip_spaces_only(ByteView d, std::size_t i) {
  while (i < d.size() && d[i] == ' ') ++i;
  return i;
}

// Big-endian, each byte shifted in from the right (wider fields keep their low 64 bits).
std::uint64_t read_bytes_as_int(ByteView bytes) {
  // Bytes 01 02 give 0x0102 = 258; an empty field gives 0.
  std::uint64_t v = 0;
  for (std::uint8_t b : bytes) v = (v << 8) | b;
  return v;
}

// A reference or a real fails with a type error instead of being resolved.
Result<std::int64_t> direct_int(const PDFObject& obj) {
  if (const std::int64_t* v = obj.int_if()) return *v;
  return fail(PdfError::type_error("int", obj.type_name()));
}

// The dictionary that follows at `i` (after whitespace) when it starts with "<<"; else empty.
PDFDict parse_trailer_dict(ByteView d, std::size_t i) {
  i = scan::skip_space(d, i);
  if (!scan::starts_with(d, i, "<<")) return {};
  PDFParser parser = PDFParser::borrowed(d.subspan(i));
  auto obj = parser.parse_object();
  // A parse failure yields an empty trailer rather than an error, which ends the chain because no
  // /Prev is found.
  if (!obj || obj->dict_if() == nullptr) return {};
  return std::move(*obj->dict_if());
}

}  // namespace

// Appends sections to xrefs_ in reading order: the section at pos, then its /XRefStm stream, and
// then it follows /Prev.
Result<void> PDFDocument::load_xrefs(std::uint64_t start) {
  std::unordered_set<std::uint64_t> visited;
  std::uint64_t pos = start;
  for (;;) {
    // A position seen before ends the walk without error, so a /Prev loop cannot run forever.
    if (!visited.insert(pos).second) return {};
    auto section = load_xref_at(pos);
    // A failing main section fails the walk, but sections already appended stay in xrefs_.
    if (!section) return fail(std::move(section.error()));
    const auto xref_stm = position_entry(section->trailer, "XRefStm");
    const auto prev = position_entry(section->trailer, "Prev");
    xrefs_.push_back(std::move(*section));
    // A failing /XRefStm stream is skipped; the table's own entries still count.
    if (xref_stm && !visited.contains(*xref_stm)) {
      if (auto stm = load_xref_stream(*xref_stm)) {
        xrefs_.push_back(std::move(*stm));
        // The position is marked only after a successful load, so a later /Prev pointing at it is
        // still tried.
        visited.insert(*xref_stm);
      }
    }
    if (!prev) return {};
    pos = *prev;
  }
}

Result<XRef> PDFDocument::load_xref_at(std::uint64_t pos) const {
  const ByteView data = data_.as_slice();
  if (pos >= data.size()) {
    return fail(PdfError::syntax("object offset " + std::to_string(pos) + " exceeds file size " +
                                 std::to_string(data.size())));
  }
  // Data starting with the keyword xref is a classic table; anything else must parse as a
  // cross-reference stream object.
  if (scan::starts_with(data, pos, "xref")) return load_traditional_xref(pos);
  return load_xref_stream(pos);
}

Result<XRef> PDFDocument::load_traditional_xref(std::size_t pos) const {
  const ByteView d = data_.as_slice().subspan(pos);
  XRef xref;
  // Starts past the four bytes of the keyword xref.
  std::size_t i = scan::skip_space(d, 4);
  while (i < d.size()) {
    i = scan::skip_space(d, i);
    if (i >= d.size()) break;
    // The trailer keyword ends the subsections; i moves past its 7 letters to the dictionary.
    if (scan::starts_with(d, i, "trailer")) {
      i += 7;
      break;
    }
    auto first = scan::read_number(d.subspan(i));
    if (!first) return fail(std::move(first.error()));
    i = scan::skip_space(d, i + first->consumed);
    auto count = scan::read_number(d.subspan(i));
    if (!count) return fail(std::move(count.error()));
    // The entries start on the line after the subsection header.
    i = skip_to_next_line(d, i + count->consumed);
    // Unsigned, so that object numbers wrap to 32 bits as the entries are counted.
    std::uint64_t start = static_cast<std::uint64_t>(first->value);
    // Each entry consumes bytes or fails, so a huge count still ends with the data.
    for (std::int64_t j = 0; j < count->value; ++j) {
      auto offset = scan::read_number(d.subspan(i));
      if (!offset) return fail(std::move(offset.error()));
      i = skip_spaces_only(d, i + offset->consumed);
      auto gen = scan::read_number(d.subspan(i));
      if (!gen) return fail(std::move(gen.error()));
      i = skip_spaces_only(d, i + gen->consumed);
      std::uint8_t type = 'f';
      if (i < d.size()) type = d[i++];
      // Writers that number a table from 1 but still start it with the free head of the list
      // "0 65535 f" mean object 0 by that entry.
      if (j == 0 && first->value > 0 && type == 'f' && offset->value == 0 &&
          gen->value == 65535) {
        // A subsection "1 4" whose first entry is "0000000000 65535 f" is renumbered to start at
        // 0, so its next entry becomes object 1.
        start -= 1;
      }
      i = skip_to_next_line(d, i);
      // Only 'n' entries are recorded; a later entry with the same number in this section
      // overwrites an earlier one.
      if (type == 'n') {
        const auto objid = static_cast<std::uint32_t>(start + static_cast<std::uint64_t>(j));
        xref.offsets[objid] = XRefEntry{static_cast<std::size_t>(offset->value),
                                        static_cast<std::uint32_t>(gen->value), false,
                                        std::nullopt};
      }
    }
  }
  // i is past the trailer keyword, or at the end of data when the keyword never appeared, in which
  // case the trailer comes back empty.
  xref.trailer = parse_trailer_dict(d, i);
  return xref;
}

Result<XRef> PDFDocument::load_xref_stream(std::uint64_t pos) const {
  auto obj = parse_object_at(static_cast<std::size_t>(pos), false);
  if (!obj) return fail(std::move(obj.error()));
  const PDFStream* stream = obj->stream_if();
  if (stream == nullptr) return fail(PdfError::type_error("stream", obj->type_name()));

  const PDFObject* w_obj = stream->get("W");
  if (w_obj == nullptr) return fail(PdfError::syntax("missing W in xref stream"));
  const PDFArray* w_arr = w_obj->array_if();
  if (w_arr == nullptr) return fail(PdfError::type_error("array", w_obj->type_name()));
  // The three widths are the byte sizes of the type field, the second field and the third field.
  if (w_arr->size() != 3) return fail(PdfError::syntax("W must have 3 elements"));
  std::int64_t w[3];
  for (int k = 0; k < 3; ++k) {
    auto v = direct_int((*w_arr)[k]);
    if (!v) return fail(std::move(v.error()));
    w[k] = *v;
  }
  const PDFObject* size_obj = stream->get("Size");
  if (size_obj == nullptr) return fail(PdfError::syntax("missing Size in xref stream"));
  auto size = size_obj->as_int();
  if (!size) return fail(std::move(size.error()));

  struct Range {
    std::uint32_t first;
    std::uint64_t count;
  };
  std::vector<Range> ranges;
  if (const PDFObject* index_obj = stream->get("Index")) {
    const PDFArray* index = index_obj->array_if();
    if (index == nullptr) return fail(PdfError::type_error("array", index_obj->type_name()));
    // Index is read as first/count pairs; an odd trailing element is ignored.
    for (std::size_t k = 0; k + 1 < index->size(); k += 2) {
      auto first = direct_int((*index)[k]);
      if (!first) return fail(std::move(first.error()));
      auto count = direct_int((*index)[k + 1]);
      if (!count) return fail(std::move(count.error()));
      ranges.push_back({static_cast<std::uint32_t>(*first), static_cast<std::uint64_t>(*count)});
    }
  } else {
    // Without Index, the section covers objects 0 to Size - 1.
    ranges.push_back({0, static_cast<std::uint64_t>(*size)});
  }

  auto decoded = decode_stream(*stream);
  if (!decoded) return fail(std::move(decoded.error()));
  const ByteView data(*decoded);

  XRef xref;
  std::uint64_t entry_size = 0;
  // Negative widths, or widths whose sum overflows 64 bits, mean no entries are read and only the
  // trailer is returned.
  const bool widths_usable =
      w[0] >= 0 && w[1] >= 0 && w[2] >= 0 &&
      !__builtin_add_overflow(std::uint64_t(w[0]), std::uint64_t(w[1]), &entry_size) &&
      !__builtin_add_overflow(entry_size, std::uint64_t(w[2]), &entry_size);
  if (widths_usable && entry_size == 0) {
    // Entries of no bytes never reach the end of the data, so /Size alone would drive the loop.
    return fail(PdfError::syntax("xref stream entries have zero size"));
  }
  if (widths_usable) {
    const std::size_t w0 = std::size_t(w[0]), w1 = std::size_t(w[1]), w2 = std::size_t(w[2]);
    std::size_t pos_in = 0;
    for (const Range& range : ranges) {
      // Every count is bounded by the entries the remaining data can hold.
      const std::uint64_t fit = (data.size() - pos_in) / entry_size;
      const std::uint64_t n = std::min(range.count, fit);
      // Stops adding once the section holds limits::kMaxXRefStreamEntries objects.
      for (std::uint64_t j = 0; j < n && xref.offsets.size() < limits::kMaxXRefStreamEntries;
           ++j) {
        const ByteView entry = data.subspan(pos_in, std::size_t(entry_size));
        pos_in += std::size_t(entry_size);
        // A zero-width type field means type 1, an object in use.
        const std::uint64_t type = w0 == 0 ? 1 : read_bytes_as_int(entry.first(w0));
        const std::uint64_t f2 = read_bytes_as_int(entry.subspan(w0, w1));
        const std::uint64_t f3 = read_bytes_as_int(entry.subspan(w0 + w1, w2));
        // Object numbers wrap to 32 bits.
        const auto objid = static_cast<std::uint32_t>(range.first + j);
        // Type 1 stores the byte offset and generation, and type 2 stores the object stream number
        // and the index within it; type 0 and unknown types are skipped.
        if (type == 1) {
          xref.offsets[objid] = XRefEntry{static_cast<std::size_t>(f2),
                                          static_cast<std::uint32_t>(f3), false, std::nullopt};
        } else if (type == 2) {
          xref.offsets[objid] =
              XRefEntry{static_cast<std::size_t>(f3), 0, true, static_cast<std::uint32_t>(f2)};
        }
      }
    }
  }

  // The trailer is the stream dictionary minus the keys that describe the stream's own encoding
  // and layout; keys such as Size and Prev stay.
  xref.trailer = stream->attrs;
  for (const char* key : {"Length", "Filter", "DecodeParms", "W", "Index"}) {
    xref.trailer.erase(std::string(key));
  }
  return xref;
}

}  // namespace veltrin
