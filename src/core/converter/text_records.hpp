// The text writer's output for a page still held as arena records: what TextConverter writes
// for the analysed LTPage that the page aggregator makes of the records, byte for byte, made
// without any layout item.
#pragma once

#include <string>

#include "core/layout/arena.hpp"
#include "core/layout/arena_records.hpp"
#include "core/layout/params.hpp"

namespace veltrin {

// Appends the page's items' text (without the page-number line and the form feed).
void append_records_text(std::string& out, const ArenaPage& page, const ArenaLookup& arena,
                         const LAParams& laparams);

}  // namespace veltrin
