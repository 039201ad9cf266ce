// The output sink over a Python file object, which the converter classes and the tag extractor
// write through. The writers drop output errors, so the sink keeps the first one itself: from
// then on it writes nothing more, and the method that was called raises that exception when it
// returns.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>

#include "core/converter/output_sink.hpp"
#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin::python {

namespace py = pybind11;

class PyWriter {
 public:
  // Any object: nothing about it is checked until it is written to.
  explicit PyWriter(py::object outfp) : outfp_(std::move(outfp)) {}

  // Calls outfp.write with bytes until all of the slice is taken: a write that returns an int
  // n below the remaining length took n bytes and is called again with the rest; None or
  // anything but an int takes the whole rest. A negative n, n above the remaining length and
  // two writes in a row that take nothing fail as OSError.
  Result<void> write_all(ByteView bytes);
  // Calls outfp.flush() when the object has such an attribute.
  Result<void> flush();

  // A method call begins: output goes out again, whatever failed in an earlier call.
  void begin_call() { failure_.reset(); }
  // The method's work is done: raises the first failure of the call, if any.
  void end_call();

  // The file object, for the cycle collector (which may replace it by None).
  py::object& outfp() { return outfp_; }

 private:
  // Keeps the Python exception that is set as the call's failure.
  Result<void> record_failure();

  py::object outfp_;
  std::optional<py::error_already_set> failure_;
};

static_assert(OutputSink<PyWriter>);

}  // namespace veltrin::python
