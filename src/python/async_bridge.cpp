#include "python/async_bridge.hpp"

#include <utility>

#include "python/attach.hpp"
#include "python/worker_pool.hpp"

namespace veltrin::python {

namespace {

// Built once and kept for the process: a callback handed to a loop may run after the module's
// own objects are gone.
PyObject* settle_callback() {
  static PyObject* fn = py::cpp_function([](py::handle future, py::handle value, bool error) {
                          settle_future(future, value, error);
                        }).release().ptr();
  return fn;
}

}  // namespace

py::object running_loop() {
  static PyObject* get_running_loop =
      py::object(py::module_::import("asyncio").attr("get_running_loop")).release().ptr();
  return py::reinterpret_borrow<py::object>(get_running_loop)();
}

void settle_future(py::handle future, py::handle value, bool error) {
  if (future.attr("done")().cast<bool>()) return;
  future.attr(error ? "set_exception" : "set_result")(value);
}

void settle_future_threadsafe(py::handle loop, py::handle future, py::handle value, bool error) {
  try {
    loop.attr("call_soon_threadsafe")(py::handle(settle_callback()), future, value, error);
  } catch (py::error_already_set& e) {
    // Only a closed loop refuses: nobody can await the future any more.
    if (!e.matches(PyExc_RuntimeError)) throw;
  }
}

py::object run_on_worker(std::move_only_function<void()> work,
                         std::move_only_function<py::object()> result) {
  py::object loop = running_loop();
  py::object future = loop.attr("create_future")();
  post_job([work = std::move(work), result = std::move(result), loop_ref = PyRef(loop),
            future_ref = PyRef(future)]() mutable {
    work();
    const AttachedThread attached;
    if (!attached.ok()) return;  // the references are left alone: the interpreter is going
    try {
      py::object value;
      bool error = false;
      try {
        value = result();
      } catch (py::error_already_set& e) {
        value = e.value();
        error = true;
      }
      settle_future_threadsafe(loop_ref.get(), future_ref.get(), value, error);
    } catch (py::error_already_set& e) {
      e.discard_as_unraisable("completing an awaitable of _veltrin");
    }
    loop_ref.reset();
    future_ref.reset();
  });
  return future;
}

}  // namespace veltrin::python
