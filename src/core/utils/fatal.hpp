// Stopping the process on a broken invariant. Used where continuing would read outside a table
// or hand out a wrong value; the check stays in release builds.
#pragma once

#include <string_view>

namespace veltrin {

// Writes the message and a line feed to standard error, then aborts.
[[noreturn]] void fatal_error(std::string_view message);

}  // namespace veltrin
