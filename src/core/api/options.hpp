// The options of the whole-document entry points, and the values derived from them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/layout/params.hpp"

namespace veltrin {

struct ExtractOptions {
  // Used only where an entry point opens the document itself.
  std::string password;
  // 0-based page positions to keep, in any order, repetitions allowed; absent keeps every page.
  std::optional<std::vector<std::size_t>> page_numbers;
  // Stop after this many kept pages; 0 for no limit.
  std::size_t maxpages = 0;
  // The object cache of a document opened here, and font caching of the resource managers.
  bool caching = true;
  // Absent: the defaults below; layout analysis always runs.
  std::optional<LAParams> laparams;
};

// line_overlap 0.5, char_margin 2.0, line_margin 0.5, word_margin 0.1, boxes_flow 0.5,
// detect_vertical and all_texts false.
LAParams default_laparams();
LAParams laparams_or_default(const ExtractOptions& options);

// Object-cache entries of a document opened by an entry point: 1024, or none without caching.
std::size_t cache_capacity(bool caching);

// The processors the operating system lets this process run on (its affinity mask), at least 1.
std::size_t default_thread_count();

}  // namespace veltrin
