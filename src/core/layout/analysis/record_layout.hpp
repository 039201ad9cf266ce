// Page analysis straight from the page arena's records: the characters lying directly on the
// page are laid out as lean records (box and text view), so no layout item is made for the
// analysis itself. The text writer reads the result as it is; the page aggregator makes the
// analysed LTPage of it, building each character's item once, in its final line.
#pragma once

#include <optional>
#include <vector>

#include "core/layout/analysis/text_layout.hpp"
#include "core/layout/arena.hpp"
#include "core/layout/arena_records.hpp"
#include "core/layout/container.hpp"
#include "core/layout/params.hpp"

namespace veltrin {

struct RecordLayout {
  // The page's own character records (not those inside figures), in drawing order; the lean
  // characters' `source` indexes this list.
  std::vector<const ArenaChar*> chars;
  // Every other record of the page, in drawing order.
  std::vector<const ArenaItem*> others;
  // Absent when the page has no character of its own.
  std::optional<TextLayout> text;
};

// The records and `arena` must stay as they are while the result is used.
RecordLayout lay_out_records(const ArenaPage& page, const ArenaLookup& arena,
                             const LAParams& laparams);

// The LTPage that materialising the records and analysing the page gives (LTPage::container
// analyze); with keep_groups false the groups are not made.
LTPage analysed_page(const ArenaPage& page, const ArenaLookup& arena, const LAParams& laparams,
                     bool keep_groups);

}  // namespace veltrin
