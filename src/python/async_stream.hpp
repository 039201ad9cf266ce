// The asynchronous page stream: layout pages handed one at a time, in page order, to the event
// loop running on the calling thread. One pump thread per stream pulls pages from the core
// stream into a channel of 50; the event loop takes them from there when an awaitable asks, so
// the loop itself never waits.
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

// async_runtime_poc, extract_pages_async, extract_pages_async_from_document, in that order.
void register_async_functions(py::module_& m);

}  // namespace veltrin::python
