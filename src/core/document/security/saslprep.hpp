// SASLprep (RFC 4013): the preparation of a password before it is hashed, over the RFC 3454
// tables.
#pragma once

#include <string>
#include <string_view>

#include "core/error/error.hpp"

namespace veltrin {

// Prepares UTF-8 text: maps table B.1 to nothing and C.1.2 to a space, normalises to NFKC, then
// applies the bidirectional rule and the prohibited-output tables (A.1 too when
// `prohibit_unassigned_code_points`). Fails with SaslPrepError "failed bidirectional check" or
// "failed prohibited character check". Byte sequences that are not UTF-8 read as U+FFFD, which
// is prohibited output, so such text always fails.
Result<std::string> saslprep(std::string_view data, bool prohibit_unassigned_code_points);

// Whether `c` is prohibited output: tables C.1.2 to C.9 always, D.1, D.2 and A.1 when asked.
bool is_prohibited(char32_t c, bool check_d1, bool check_d2, bool check_a1);

}  // namespace veltrin
