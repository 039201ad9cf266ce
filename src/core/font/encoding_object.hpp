// Reading a font's Encoding object (a base-encoding name, or a dictionary with BaseEncoding and
// Differences) into the code-to-text map of a one-byte font. Shared by the font constructor and
// the document's cache of indirect encodings, so both read an encoding alike.
#pragma once

#include <optional>
#include <vector>

#include "core/font/encoding.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// Integers 0 to 255 become codes and names become glyph names, in order; everything else
// (reals, other integers, strings, references) is left out.
std::vector<DiffEntry> parse_differences(const PDFArray& differences);

// Whether a one-byte font's Encoding (null when missing) leaves the base encoding to the font
// itself: missing, a dictionary without a BaseEncoding name, or any kind of object other than a
// name or a dictionary (a stream, a reference left unresolved).
bool base_is_builtin(const PDFObject* encoding);

// The Differences of an encoding dictionary; empty for anything else.
std::vector<DiffEntry> differences_of(const PDFObject* encoding);

// A name gives that base encoding; a dictionary gives its BaseEncoding when that is a name
// (StandardEncoding otherwise) changed by its Differences when that is an array, whose glyph
// names read as a font reads them (`GlyphNaming::Font`). Any other object, a stream included,
// gives nothing.
std::optional<EncodingMap> encoding_from_object(const PDFObject& encoding);

}  // namespace veltrin
