#include "python/attach.hpp"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace veltrin::python {

namespace {

// Reached from threads that may outlive the process's static destructors, so it is never
// destroyed.
struct ShutdownState {
  std::mutex mutex;
  std::condition_variable idle;
  bool exiting = false;         // guarded by mutex
  std::size_t attached = 0;     // threads inside an AttachedThread that took the lock; mutex
  std::vector<void (*)()> actions;  // guarded by the interpreter lock
};

ShutdownState& shutdown_state() {
  static auto* state = new ShutdownState;
  return *state;
}

bool runtime_finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
  return Py_IsFinalizing() != 0;
#else
  return _Py_IsFinalizing() != 0;
#endif
}

// Whether the calling thread holds the interpreter lock. PyGILState_Check cannot tell once the
// interpreter is finalized (it then answers yes on every thread), so the current thread state
// is asked instead.
bool holds_lock() {
#if PY_VERSION_HEX >= 0x030D0000
  return PyThreadState_GetUnchecked() != nullptr;
#elif PY_VERSION_HEX >= 0x030C0000
  return _PyThreadState_UncheckedGet() != nullptr;
#else
  // The thread state of whichever thread holds the lock, against this thread's own.
  PyThreadState* current = _PyThreadState_UncheckedGet();
  return current != nullptr && current == PyGILState_GetThisThreadState();
#endif
}

void on_exit() {
  ShutdownState& state = shutdown_state();
  {
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.exiting = true;
  }
  for (void (*action)() : state.actions) action();
  // A thread counted as attached may be waiting for the lock this thread holds, or may have let
  // it go inside a call (a socket write): it finishes its section before finalization begins.
  const py::gil_scoped_release release;
  std::unique_lock<std::mutex> lock(state.mutex);
  state.idle.wait(lock, [&] { return state.attached == 0; });
}

}  // namespace

AttachedThread::AttachedThread() {
  if (holds_lock()) {
    ok_ = true;
    return;
  }
  ShutdownState& state = shutdown_state();
  {
    const std::lock_guard<std::mutex> lock(state.mutex);
    // The flag and the count change under one mutex: either the hook has not set the flag yet
    // and will wait for this section, or this thread sees the flag and stays away.
    if (state.exiting || runtime_finalizing()) return;
    ++state.attached;
  }
  state_ = PyGILState_Ensure();
  ok_ = true;
  counted_ = true;
}

AttachedThread::~AttachedThread() {
  if (!counted_) return;
  PyGILState_Release(state_);
  ShutdownState& state = shutdown_state();
  bool last = false;
  {
    const std::lock_guard<std::mutex> lock(state.mutex);
    last = --state.attached == 0;
  }
  if (last) state.idle.notify_all();
}

PyRef& PyRef::operator=(PyRef&& other) noexcept {
  if (this != &other) {
    reset();
    ptr_ = other.ptr_;
    other.ptr_ = nullptr;
  }
  return *this;
}

void PyRef::reset() {
  PyObject* ptr = ptr_;
  ptr_ = nullptr;
  if (ptr == nullptr) return;
  const AttachedThread attached;
  if (attached.ok()) Py_DECREF(ptr);
}

void at_interpreter_exit(void (*action)()) { shutdown_state().actions.push_back(action); }

void install_finalization_hook(py::module_& m) {
  py::module_ atexit = py::module_::import("atexit");
  atexit.attr("register")(py::cpp_function(&on_exit));
  (void)m;
}

}  // namespace veltrin::python
