// One page of a document: the page dictionary with its inherited entries merged in, and the
// values the interpreter reads from it (boxes, rotation, user unit, resources, content streams).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/error/error.hpp"
#include "core/limits.hpp"
#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

class PageIterator;

// Immutable once built; shared as std::shared_ptr<const PDFPage> when cached. A caller may fill
// one itself to hand a page to the interpreter.
struct PDFPage {
  std::uint32_t pageid = 0;
  // The page dictionary's own entries plus the inherited ones, as stored (references kept).
  PDFDict attrs;
  // Absent when the document has no label for this page; may be the empty text.
  std::optional<std::string> label;
  // Boxes are kept in the order the file gives them, never normalised.
  std::optional<Rect> mediabox;
  std::optional<Rect> cropbox;
  std::optional<Rect> bleedbox;
  std::optional<Rect> trimbox;
  std::optional<Rect> artbox;
  // Degrees, 0 to 359.
  std::int64_t rotate = 0;
  // The /Annots value exactly as stored.
  std::optional<PDFObject> annots;
  // Entries of the resolved resource dictionary, unresolved themselves.
  PDFDict resources;
  // Decoded content streams; pages built from the document leave this empty (see get_contents).
  std::vector<Bytes> contents;
  double user_unit = 1.0;

  // Builds a page from its attribute map, which already holds the inherited entries. Fails with
  // "MediaBox missing" when there is no usable media box; every other malformed entry falls back
  // to its default silently.
  static Result<PDFPage> from_attrs(std::uint32_t pageid, PDFDict attrs,
                                    std::optional<std::string> label, const PDFDocument& doc);

  // The box under `key`; absent when the key is missing or its value is not a box.
  static std::optional<Rect> parse_box(const PDFDict& attrs, std::string_view key,
                                       const PDFDocument& doc);
  // A box is an array (possibly indirect) of exactly four numbers, each direct or indirect.
  static std::optional<Rect> parse_box_obj(const PDFObject& obj, const PDFDocument& doc);

  // The decoded streams named by /Contents, one buffer per stream; unreadable streams are
  // skipped. Streams are taken in order while their decoded sizes add up to at most
  // `max_total` bytes: the first that would pass it and those after it are left out. Never
  // fails.
  static std::vector<Bytes> parse_contents(const PDFDict& attrs, const PDFDocument& doc,
                                           std::size_t max_total = limits::kMaxPageContentBytes);
  // The page's own buffers when it holds any, otherwise those named by its attributes.
  static std::vector<Bytes> get_contents(const PDFPage& page, const PDFDocument& doc);

  // Walks the page tree in document order (the whole-file scan when the tree yields nothing).
  static PageIterator create_pages(const PDFDocument& doc);
  // The page at a 0-based position of the document's page index.
  static Result<PDFPage> get_page_by_index(const PDFDocument& doc, std::size_t index);
};

}  // namespace veltrin
