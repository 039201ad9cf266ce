// Threads that this module starts (and the core threads it starts through the core) and the
// interpreter's shutdown. Once the interpreter has begun to finalize, a thread that takes the
// interpreter lock is stopped for good inside the interpreter (it never returns), so such a
// thread may take the lock only through AttachedThread, which refuses once shutdown has begun
// and holds shutdown back while it is attached.
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

// Holds the interpreter lock for its lifetime, or nothing when the interpreter is shutting down
// (`ok()` false: touch no Python object then, and leak what would need the lock to drop).
// Re-entrant: on a thread that holds the lock already it changes nothing. The exit hook waits,
// with the lock let go, until no thread is inside such a section, so a section that began before
// shutdown ends before finalization can start.
class AttachedThread {
 public:
  AttachedThread();
  ~AttachedThread();
  AttachedThread(const AttachedThread&) = delete;
  AttachedThread& operator=(const AttachedThread&) = delete;

  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  bool counted_ = false;  // this object took the lock and counts as attached
  PyGILState_STATE state_{};
};

// A strong reference that may be dropped on any thread: the reference is let go under the
// interpreter lock, or leaked once the interpreter is shutting down.
class PyRef {
 public:
  PyRef() = default;
  explicit PyRef(py::object obj) : ptr_(obj.release().ptr()) {}
  PyRef(PyRef&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
  PyRef& operator=(PyRef&& other) noexcept;
  PyRef(const PyRef&) = delete;
  PyRef& operator=(const PyRef&) = delete;
  ~PyRef() { reset(); }

  // A borrowed handle; valid only while the lock is held.
  py::handle get() const { return ptr_; }
  void reset();

 private:
  PyObject* ptr_ = nullptr;
};

// Runs on the thread that runs the exit hook, with the interpreter lock held, right after the
// shutdown flag is set. Must not call Python. Registered once per action, at start-up.
void at_interpreter_exit(void (*action)());

// Registers the exit hook with `atexit`.
void install_finalization_hook(py::module_& m);

}  // namespace veltrin::python
