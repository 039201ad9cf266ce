/*
 * Lays out a page's own character records as lean layout characters and, when needed, builds the
 * analysed LTPage from them. lay_out_records goes through the page's records in drawing order:
 * each character record becomes a LayoutChar whose `source` is its position in `chars`, and every
 * other record goes to `others`. Text layout runs only when at least one character was found.
 * analysed_page materialises the other records, then gives the text layout a RecordChars source,
 * so each character's item is built from its record through that same `source` index.
 */
#include "core/layout/analysis/record_layout.hpp"

#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <variant>

#include "core/layout/analysis/text_layout_items.hpp"
#include "core/layout/materialize.hpp"
#include "core/utils/fatal.hpp"

namespace veltrin {
namespace {

// Characters made from their records, in their lines.
class RecordChars final : public CharSource {
 public:
  // Both the span and the arena are borrowed, so they must outlive this source.
  RecordChars(std::span<const ArenaChar* const> chars, const ArenaLookup& arena)
      : chars_(chars), arena_(arena) {}
  LTChar make(std::uint32_t source) override {
    // `source` is the position lay_out_records gave the character; an index past the list ends the
    // run.
    if (source >= chars_.size()) fatal_error("record layout: character out of range");
    return materialize_char(*chars_[source], arena_);
  }

 private:
  std::span<const ArenaChar* const> chars_;
  const ArenaLookup& arena_;
};

}  // namespace

RecordLayout lay_out_records(const ArenaPage& page, const ArenaLookup& arena,
                             const LAParams& laparams) {
  RecordLayout out;
  LayoutArena layout;
  for (const ArenaItem& record : page.items) {
    const auto* ch = std::get_if<ArenaChar>(&record);
    if (ch == nullptr) {
      out.others.push_back(&record);
      continue;
    }
    // Checked before the push, so the largest `source` handed out is the uint32 maximum minus one.
    if (out.chars.size() >= std::numeric_limits<std::uint32_t>::max()) {
      fatal_error("record layout: too many characters");
    }
    layout.push_char(LayoutChar{LTComponent::from_rect(ch->bbox), arena.resolve(ch->text),
                                static_cast<std::uint32_t>(out.chars.size())});
    out.chars.push_back(ch);
  }
  // With no character the text stays absent, and analysed_page keeps only the materialised other
  // records.
  if (!out.chars.empty()) out.text = lay_out_text(std::move(layout), laparams);
  return out;
}

LTPage analysed_page(const ArenaPage& page, const ArenaLookup& arena, const LAParams& laparams,
                     bool keep_groups) {
  RecordLayout layout = lay_out_records(page, arena, laparams);
  LTPage out(page.pageid, page.bbox, page.rotate);
  std::vector<LTItem> others;
  others.reserve(layout.others.size());
  for (const ArenaItem* record : layout.others) others.push_back(materialize_item(*record, arena));
  if (!layout.text) {
    out.container.items = std::move(others);
    return out;
  }
  RecordChars chars(layout.chars, arena);
  fill_analysed_container(out.container,
                          take_text_layout_items(*layout.text, chars, keep_groups),
                          std::move(others));
  return out;
}

}  // namespace veltrin
