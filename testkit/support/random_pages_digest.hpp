// A digest of what layout analysis and the text writer make of random record pages (see
// record_pages.hpp), under several layout parameters: one line per variant, "<variant> <hex
// digest> <pages>". The lines a version of the code gives are kept with the tests, so a later
// version that reads records another way shows any bit it moves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/layout/arena.hpp"
#include "core/layout/arena_records.hpp"
#include "core/layout/container.hpp"
#include "core/layout/params.hpp"

namespace veltrin::testing {

// The analysed page of the records (groups kept or not), and the text writer's output for it.
using PageReader =
    std::function<LTPage(const ArenaPage&, const ArenaLookup&, const LAParams&, bool)>;
using TextReader =
    std::function<std::string(const ArenaPage&, const ArenaLookup&, const LAParams&)>;

std::vector<std::string> random_pages_digest(const PageReader& pages, const TextReader& text);

}  // namespace veltrin::testing
