/*
 * Implements the per-run font memo. get branches on whether the entry is an indirect reference or
 * a direct dictionary. Either way it builds through build_resource_font (or, for references,
 * optionally the document's cache) with whatever room is left in the program budget, then charges
 * the result. Results are memoised, null ones included, so a failed font is not retried within the
 * run; reset empties the maps and the budget between runs.
 */
#include "core/interp/page_fonts.hpp"

#include "core/font/cid_font.hpp"

namespace veltrin {

void PageFonts::reset() {
  program_bytes_ = 0;
  builds_ = 0;
  objects_.clear();
  named_.clear();
  direct_.clear();
}

void PageFonts::charge(const BuiltFont& built) {
  // Like the content budget: once a program is left out, so is every later one.
  if (built.program_left_out) {
    program_bytes_ = program_limit_;
  } else {
    program_bytes_ += built.program_bytes;
  }
}

std::shared_ptr<const PDFCIDFont> PageFonts::load_object(const PDFObject& entry,
                                                         const FontCacheKey& key,
                                                         const PDFDocument& doc,
                                                         bool use_document_cache) {
  // The build is offered only the room the budget still allows.
  const std::size_t room = program_limit_ - program_bytes_;
  const auto build = [&] {
    BuiltFont built = build_resource_font(entry, std::nullopt, &doc, room);
    // builds_ grows only when this lambda actually runs and yields a font.
    if (built.font != nullptr) ++builds_;
    return built;
  };
  const BuiltFont built = use_document_cache ? doc.get_or_build_font(key, room, build) : build();
  // The run is charged whether the font came from the document cache or from `build`.
  charge(built);
  return built.font;
}

std::shared_ptr<const PDFCIDFont> PageFonts::get(const PDFObject& entry, const std::string& name,
                                                 const SharedDict& holder,
                                                 const PDFDocument* doc,
                                                 bool use_document_cache) {
  if (const PDFObjRef* ref = entry.ref_if()) {
    if (doc == nullptr) return nullptr;
    const FontCacheKey key{ref->objid, ref->genno};
    auto it = objects_.find(key);
    // A null result is stored too, so an unusable font object is tried only once per run.
    if (it == objects_.end()) {
      it = objects_.emplace(key, load_object(entry, key, *doc, use_document_cache)).first;
    }
    const std::shared_ptr<const PDFCIDFont>& font = it->second;
    // A font that carries its own name is shared by every resource name that points at it.
    if (font == nullptr || font->fontname()) return font;
    // Packs the object number into the high 32 bits and the generation into the low 32 bits; for
    // example, 12 0 R gives 12 << 32. The named variant is then made once per (object, name) pair.
    const std::uint64_t id = (std::uint64_t{key.objid} << 32) | key.genno;
    auto [named, added] = named_.try_emplace(std::pair(id, name));
    if (added) named->second = std::make_shared<const PDFCIDFont>(font->with_fallback_name(name));
    return named->second;
  }
  // A direct dictionary belongs to one name of one Font dictionary, so its address is its key.
  auto [it, added] = direct_.try_emplace(&entry);
  // Built once per dictionary address, and holder keeps that address from being reused while it
  // serves as a key.
  if (added) {
    const BuiltFont built =
        build_resource_font(entry, name, doc, program_limit_ - program_bytes_);
    if (built.font != nullptr) ++builds_;
    charge(built);
    it->second = DirectFont{holder, built.font};
  }
  return it->second.font;
}

}  // namespace veltrin
