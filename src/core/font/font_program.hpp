// The built-in encoding of an embedded Type 1 (FontFile) or compact (FontFile3 /Type1C) font
// program: the glyph each one-byte code selects when the PDF gives no base encoding of its own.
// Read with FreeType, which parses the program; this code only asks it for glyph names.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/font/encoding.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

enum class FontProgramKind { Type1, CFF };

// Code -> glyph name; empty where the program's encoding selects no glyph.
using GlyphNames = std::array<std::string, 256>;

// The program's own encoding as glyph names, from the face's Adobe charmap (standard, expert,
// custom or Latin-1). None when FreeType refuses the program, when the face has no such charmap
// (a CID-keyed program) or when no code selects a named glyph.
std::optional<GlyphNames> read_program_glyph_names(ByteView program, FontProgramKind kind);

// The glyph names as text, as a font reads them (`font_glyph_text`); codes whose glyph has no text
// are left out.
EncodingMap encoding_of_glyph_names(const GlyphNames& names);

// Both steps: the code-to-text map of the program's built-in encoding, or null.
std::shared_ptr<const EncodingMap> read_builtin_encoding(ByteView program, FontProgramKind kind);

}  // namespace veltrin
