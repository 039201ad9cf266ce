// The interface every harness here implements, the one libFuzzer and AFL++ also call, so the
// same targets run under our seeded driver or under AFL++'s libFuzzer-compatible driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Inputs to start mutating from, besides any files given on the command line.
std::vector<std::string> fuzz_seed_inputs();

// Writes the input being run where the driver keeps failing inputs.
void fuzz_report_failure();

// A broken property is a finding like a crash: report it and stop with a core dump.
#define FUZZ_CHECK(cond)                                                          \
  do {                                                                            \
    if (!(cond)) {                                                                \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      fuzz_report_failure();                                                      \
      std::abort();                                                               \
    }                                                                             \
  } while (0)
