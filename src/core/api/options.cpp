#include "core/api/options.hpp"

#include <oneapi/tbb/info.h>

#include <algorithm>

namespace veltrin {

LAParams default_laparams() {
  // The defaults are within every bound the constructor checks.
  return *LAParams::create(0.5, 2.0, 0.5, 0.1, 0.5, false, false);
}

LAParams laparams_or_default(const ExtractOptions& options) {
  return options.laparams ? *options.laparams : default_laparams();
}

std::size_t cache_capacity(bool caching) { return caching ? 1024 : 0; }

std::size_t default_thread_count() {
  // oneTBB counts the processors in the process's affinity mask.
  const int count = tbb::info::default_concurrency();
  return static_cast<std::size_t>(std::max(count, 1));
}

}  // namespace veltrin
