/*
 * Implements PyWriter, which sends core output to a Python object's write and flush methods. Each
 * call takes the GIL itself, so the core can call it while the GIL is released. A Python error is
 * not raised where it happens: record_failure stores it in failure_ and returns an I/O error
 * Result. After that, write_all and flush fail at once without touching the object. end_call
 * rethrows the stored exception once the core is done.
 */
#include "python/py_writer.hpp"

#include <string>
#include <system_error>
#include <utility>

namespace veltrin::python {

namespace {

Result<void> output_error() { return fail(PdfError::io(std::make_error_code(std::errc::io_error))); }

void set_os_error(const std::string& message) {
  PyErr_SetString(PyExc_OSError, message.c_str());
}

}  // namespace

Result<void> PyWriter::record_failure() {
  failure_.emplace();  // takes the exception out of the interpreter
  return output_error();
}

Result<void> PyWriter::write_all(ByteView bytes) {
  if (bytes.empty()) return {};
  // Empty input was already accepted above, even after a failure. Any non-empty write after a
  // failure fails at once without calling Python.
  if (failure_) return output_error();
  const py::gil_scoped_acquire gil;
  const py::object write =
      py::reinterpret_steal<py::object>(PyObject_GetAttrString(outfp_.ptr(), "write"));
  if (!write) return record_failure();
  // A write that accepts 0 bytes is retried once. Two zeros in a row raise an OSError, and the
  // failure is recorded.
  bool took_nothing = false;
  while (!bytes.empty()) {
    const auto size = static_cast<Py_ssize_t>(bytes.size());
    const py::object chunk = py::reinterpret_steal<py::object>(
        PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()), size));
    if (!chunk) return record_failure();
    const py::object result =
        py::reinterpret_steal<py::object>(PyObject_CallOneArg(write.ptr(), chunk.ptr()));
    if (!result) return record_failure();
    // A bool is a success flag rather than a count.
    if (!PyLong_Check(result.ptr()) || PyBool_Check(result.ptr())) return {};
    const Py_ssize_t n = PyLong_AsSsize_t(result.ptr());
    // An int too large for Py_ssize_t sets an error. Once that error is cleared, n is -1, so the
    // range check below reports the value as an invalid length.
    if (n == -1 && PyErr_Occurred()) PyErr_Clear();
    if (n < 0 || n > size) {
      set_os_error("write() returned invalid length " + py::str(result).cast<std::string>() +
                   " (should have been between 0 and " + std::to_string(size) + ")");
      return record_failure();
    }
    if (n == 0) {
      if (took_nothing) {
        set_os_error("write() took none of " + std::to_string(size) + " bytes twice in a row");
        return record_failure();
      }
      took_nothing = true;
      continue;
    }
    took_nothing = false;
    // A partial write is not an error. For example, if 10 bytes are offered and write returns 4,
    // the next pass sends the remaining 6.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

Result<void> PyWriter::flush() {
  if (failure_) return output_error();
  const py::gil_scoped_acquire gil;
  const py::object flush =
      py::reinterpret_steal<py::object>(PyObject_GetAttrString(outfp_.ptr(), "flush"));
  if (!flush) {
    // The method is optional; any other failure of the lookup is the object's own error.
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return record_failure();
    PyErr_Clear();
    return {};
  }
  const py::object result = py::reinterpret_steal<py::object>(PyObject_CallNoArgs(flush.ptr()));
  if (!result) return record_failure();
  return {};
}

void PyWriter::end_call() {
  if (!failure_) return;
  // The stored exception is moved out and the slot is cleared before the throw, so the writer can
  // be used again after the error is raised.
  py::error_already_set failure = std::move(*failure_);
  failure_.reset();
  throw failure;
}

}  // namespace veltrin::python
