// The run-length code tables of ITU-T T.4 (terminating codes for runs of 0 to 63, make-up codes
// for multiples of 64 up to 1728, and the extended make-up codes for 1792 to 2560 that both
// colours share), as texts of "0" and "1".
#pragma once

#include <cstdint>
#include <span>

namespace veltrin::ccitt {

struct RunCode {
  std::int32_t run;
  const char* code;
};

// 104 codes each: 64 terminating, 27 make-up, 13 extended make-up.
std::span<const RunCode> white_run_codes();
std::span<const RunCode> black_run_codes();

}  // namespace veltrin::ccitt
