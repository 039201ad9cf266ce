/*
 * Prints the message to standard error and flushes before abort, which need not flush streams.
 */
#include "core/utils/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace veltrin {

void fatal_error(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace veltrin
