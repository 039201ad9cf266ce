// The fonts of one page run: the page's content and every form it draws. Each font object
// (object and generation number) and each font dictionary given directly is built at most once
// per run, whether or not the document caches fonts, however many resource names point at it;
// the font programs the run reads count against one budget. This memo belongs to the run and is
// not a cache: a resource manager that does not cache leaves it on.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/document/catalog.hpp"
#include "core/interp/resources.hpp"
#include "core/limits.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

class PageFonts {
 public:
  explicit PageFonts(std::size_t program_limit = limits::kMaxPageFontProgramBytes)
      : program_limit_(program_limit) {}

  // Forgets the fonts and the budget of the last run; the budget's size stays.
  void reset();

  // The font of `entry`, the value of resource name `name` in a Font dictionary that `holder`
  // keeps alive; null when the entry is not a usable font. With `use_document_cache`, a font
  // object not yet met in this run is taken from the document's font cache when it is there.
  // A font whose dictionary names no font takes `name` as its name.
  std::shared_ptr<const PDFCIDFont> get(const PDFObject& entry, const std::string& name,
                                        const SharedDict& holder, const PDFDocument* doc,
                                        bool use_document_cache);

  // Fonts built from their dictionaries in this run (not those the document's cache gave).
  std::size_t builds() const { return builds_; }
  // Decoded program bytes charged to this run; the limit once a program was left out.
  std::size_t program_bytes() const { return program_bytes_; }

 private:
  std::shared_ptr<const PDFCIDFont> load_object(const PDFObject& entry, const FontCacheKey& key,
                                                const PDFDocument& doc, bool use_document_cache);
  void charge(const BuiltFont& built);

  struct DirectFont {
    SharedDict holder;  // keeps the entry's address from being reused while it is a key
    std::shared_ptr<const PDFCIDFont> font;
  };

  std::size_t program_limit_;
  std::size_t program_bytes_ = 0;
  std::size_t builds_ = 0;
  // Font objects as their dictionaries give them (null: not a font dictionary).
  std::unordered_map<FontCacheKey, std::shared_ptr<const PDFCIDFont>, FontCacheKeyHash> objects_;
  // Font objects whose dictionaries name no font, under each name that selected them.
  std::map<std::pair<std::uint64_t, std::string>, std::shared_ptr<const PDFCIDFont>, std::less<>>
      named_;
  std::unordered_map<const PDFObject*, DirectFont> direct_;
};

}  // namespace veltrin
