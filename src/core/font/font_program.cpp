/*
 * Reads the glyph names of an embedded Type 1 or CFF program through FreeType and turns them into
 * a built-in one-byte encoding. Each call sets up its own library and face over the program's
 * bytes, picks the face's first Adobe charmap, and asks it for the glyph at each code. The named
 * glyphs are then turned into text with font glyph naming. The library and face objects release
 * their FreeType handles when they go out of scope.
 */
#include "core/font/font_program.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <cstring>

#include "core/font/tex_glyph_list.hpp"

namespace veltrin {
namespace {

// One FreeType library per reading: a library and its faces must not be used from two threads
// at once, and pages are interpreted in parallel. Setting one up is cheap next to parsing a
// program, and each program is read once per document when caching is on.
class Library {
 public:
  Library() {
    // A failed init leaves the handle null, which callers check before opening any face.
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~Library() {
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  FT_Library get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

class Face {
 public:
  Face(FT_Library library, ByteView program, FontProgramKind kind) {
    // Only the driver of the program's declared format looks at the bytes.
    FT_Module driver = FT_Get_Module(library, kind == FontProgramKind::Type1 ? "type1" : "cff");
    // A library without the requested driver gives no face.
    if (driver == nullptr) return;
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY | FT_OPEN_DRIVER;
    args.memory_base = program.data();
    args.memory_size = static_cast<FT_Long>(program.size());
    args.driver = driver;
    // A failed open leaves the face null. With FT_OPEN_MEMORY, FreeType reads the bytes in place,
    // so the program must outlive the face.
    if (FT_Open_Face(library, &args, 0, &face_) != 0) face_ = nullptr;
  }
  ~Face() {
    if (face_ != nullptr) FT_Done_Face(face_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  FT_Face get() const { return face_; }

 private:
  FT_Face face_ = nullptr;
};

bool is_adobe_charmap(FT_CharMap charmap) {
  switch (charmap->encoding) {
    case FT_ENCODING_ADOBE_STANDARD:
    case FT_ENCODING_ADOBE_EXPERT:
    case FT_ENCODING_ADOBE_CUSTOM:
    case FT_ENCODING_ADOBE_LATIN_1:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<GlyphNames> read_program_glyph_names(ByteView program, FontProgramKind kind) {
  if (program.empty()) return std::nullopt;
  Library library;
  if (library.get() == nullptr) return std::nullopt;
  // Declared after the library so that it is destroyed first: FT_Done_FreeType also frees any
  // remaining faces, so FT_Done_Face must run before it.
  Face face(library.get(), program, kind);
  FT_Face f = face.get();
  if (f == nullptr || !FT_HAS_GLYPH_NAMES(f)) return std::nullopt;
  FT_CharMap adobe = nullptr;
  // The first Adobe charmap in the face's list wins; a face with glyph names but no Adobe charmap
  // gives nothing.
  for (FT_Int i = 0; i < f->num_charmaps && adobe == nullptr; ++i) {
    if (is_adobe_charmap(f->charmaps[i])) adobe = f->charmaps[i];
  }
  if (adobe == nullptr || FT_Set_Charmap(f, adobe) != 0) return std::nullopt;

  GlyphNames names;
  bool any = false;
  for (FT_ULong code = 0; code < names.size(); ++code) {
    // Through the Adobe charmap, the code is looked up in the program's own encoding; index 0
    // means no glyph.
    const FT_UInt glyph = FT_Get_Char_Index(f, code);
    if (glyph == 0) continue;  // .notdef
    char name[128] = {};
    if (FT_Get_Glyph_Name(f, glyph, name, sizeof name) != 0) continue;
    // strnlen stays within the buffer even if the name fills it without a terminator.
    const std::size_t length = strnlen(name, sizeof name);
    if (length == 0 || std::string_view(name, length) == ".notdef") continue;
    names[code].assign(name, length);
    any = true;
  }
  // A program whose codes all lead to .notdef or to unnamed glyphs gives nothing rather than an
  // empty table.
  if (!any) return std::nullopt;
  return names;
}

EncodingMap encoding_of_glyph_names(const GlyphNames& names) {
  EncodingMap map;
  map.reserve(names.size());
  for (std::size_t code = 0; code < names.size(); ++code) {
    if (names[code].empty()) continue;
    // A name that font_glyph_text cannot convert leaves its code out of the map.
    if (auto text = font_glyph_text(names[code])) {
      map.insert_or_assign(static_cast<std::uint8_t>(code), std::move(*text));
    }
  }
  return map;
}

std::shared_ptr<const EncodingMap> read_builtin_encoding(ByteView program, FontProgramKind kind) {
  auto names = read_program_glyph_names(program, kind);
  if (!names) return nullptr;
  return std::make_shared<const EncodingMap>(encoding_of_glyph_names(*names));
}

}  // namespace veltrin
