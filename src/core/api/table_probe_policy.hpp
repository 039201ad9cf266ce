// The probe policy: whether a page that paints no ruling line is handed to the table finder at
// all. Interpreting a page for tables costs far more than probing it, and without a line, a
// rectangle or a curve the "lines" strategies find nothing.
#pragma once

#include "core/layout/table/settings.hpp"

namespace veltrin {

// The vertical or the horizontal strategy is exactly "text" (the finder's own comparison).
bool uses_text_strategy(const table::TableSettings& settings);

// Whether a page's tables are taken as none without running the finder. A page with edges is
// never skipped. A page without edges is skipped under Always; under Auto only when no strategy
// is "text" and no explicit line is given, since those find tables without drawn lines; under
// Never it is processed. `has_edges` is not read under Never, so callers may leave the page
// unprobed there.
bool should_skip_tables(table::TableProbePolicy policy, const table::TableSettings& settings,
                        bool has_edges);

}  // namespace veltrin
