// Cycle-collector support for binding types that hold Python references.
#pragma once

#include <pybind11/pybind11.h>

namespace veltrin::python {

namespace py = pybind11;

// `for_each_ref(self, fn)` calls fn(py::object&) on every Python reference the object holds;
// traversal visits them and clearing replaces them by None.
template <typename T, typename ForEachRef>
py::custom_type_setup gc_support(ForEachRef) {
  return py::custom_type_setup([](PyHeapTypeObject* heap_type) {
    auto* type = &heap_type->ht_type;
    type->tp_flags |= Py_TPFLAGS_HAVE_GC;
    type->tp_traverse = [](PyObject* self_base, visitproc visit, void* arg) -> int {
      Py_VISIT(Py_TYPE(self_base));
      if (!py::detail::is_holder_constructed(self_base)) return 0;
      auto& self = py::cast<T&>(py::handle(self_base));
      int result = 0;
      ForEachRef{}(self, [&](py::object& ref) {
        if (result == 0 && ref) result = visit(ref.ptr(), arg);
      });
      return result;
    };
    type->tp_clear = [](PyObject* self_base) -> int {
      if (!py::detail::is_holder_constructed(self_base)) return 0;
      auto& self = py::cast<T&>(py::handle(self_base));
      ForEachRef{}(self, [](py::object& ref) { ref = py::none(); });
      return 0;
    };
  });
}

}  // namespace veltrin::python
