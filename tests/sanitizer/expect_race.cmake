# Runs PROGRAM (tests/sanitizer/deliberate_race.cpp under ThreadSanitizer, with the project's
# suppressions in force) and fails unless each of its races is reported.
execute_process(COMMAND "${PROGRAM}" OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT err MATCHES "WARNING: ThreadSanitizer: data race")
  message(FATAL_ERROR "no race reported:\n${out}\n${err}")
endif()
if(NOT err MATCHES "race_between_threads")
  message(FATAL_ERROR "the race between two threads was not reported:\n${err}")
endif()
if(out MATCHES "two workers met" AND NOT err MATCHES "race_on_tbb_workers")
  message(FATAL_ERROR "the race between two oneTBB workers was not reported:\n${err}")
endif()
message(STATUS "${out}")
