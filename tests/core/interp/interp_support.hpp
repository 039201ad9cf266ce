// An interpreter over the recording device, run on content given as text.
#pragma once

#include <chrono>
#include <string_view>
#include <vector>

#include "core/interp/interpreter.hpp"
#include "interp/recording_device.hpp"

namespace veltrin::testing {

// How long hostile input may take to finish: the sanitizers slow the interpreter tenfold.
inline constexpr std::chrono::seconds kFinishBound{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    20
#else
    2
#endif
};

struct InterpreterRun {
  PDFResourceManager rsrcmgr;
  RecordingDevice device;
  PDFPageInterpreter<RecordingDevice> interp{rsrcmgr, device};

  // A caching resource manager shares fonts through the document's font cache.
  explicit InterpreterRun(bool caching = true)
      : rsrcmgr(PDFResourceManager::with_caching(caching)) {}
  InterpreterRun(const InterpreterRun&) = delete;
  InterpreterRun& operator=(const InterpreterRun&) = delete;

  // Runs the content as one stream.
  InterpreterRun& run(std::string_view content) {
    std::vector<SharedBytes> streams;
    streams.push_back(SharedBytes::copy_of(as_bytes(content)));
    interp.execute(std::move(streams));
    return *this;
  }
  const std::vector<std::string>& calls() const { return device.calls; }
};

}  // namespace veltrin::testing
