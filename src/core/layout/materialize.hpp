// Arena records into layout items: every key and colour id is resolved through the page's
// arena and copied, so the result no longer refers to the arena.
#pragma once

#include "core/layout/arena.hpp"
#include "core/layout/arena_records.hpp"
#include "core/layout/container.hpp"

namespace veltrin {

// One record in, one item out; a figure brings its nested records along, in order. A key or
// colour id from another arena (or from before its last reset) stops the process.
LTItem materialize_item(const ArenaItem& record, const ArenaLookup& arena);
LTChar materialize_char(const ArenaChar& record, const ArenaLookup& arena);

}  // namespace veltrin
