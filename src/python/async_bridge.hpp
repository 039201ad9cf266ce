// The bridge between the module's threads and the host's event loop: awaitables are futures that
// the loop running on the calling thread creates, and work done elsewhere completes them by
// scheduling a callback on that loop with `call_soon_threadsafe`. No asynchronous runtime
// library is involved.
#pragma once

#include <pybind11/pybind11.h>

#include <functional>

namespace veltrin::python {

namespace py = pybind11;

// The event loop running on the calling thread; RuntimeError "no running event loop" when there
// is none.
py::object running_loop();

// Completes the future with `value` (or fails it with the exception `value` when `error`) unless
// it is done already (cancelled, for one). On the loop's thread, with the lock held.
void settle_future(py::handle future, py::handle value, bool error);

// The same from any thread holding the lock: the settling runs on the loop's thread. A loop that
// is closed takes nothing; the future is then left as it is.
void settle_future_threadsafe(py::handle loop, py::handle future, py::handle value, bool error);

// A future of the running loop, returned at once; `work` runs on the worker pool, then the
// future is completed with what `result` gives, made under the lock on the pool thread. `work`
// must not let an exception out; an exception from `result` fails the future.
py::object run_on_worker(std::move_only_function<void()> work,
                         std::move_only_function<py::object()> result);

}  // namespace veltrin::python
