// Class methods for binding types: pybind11 itself offers static methods only.
#pragma once

#include <pybind11/pybind11.h>

#include <utility>

namespace veltrin::python {

namespace py = pybind11;

// Adds `fn` as a class method named `name`; it is called with the class first.
template <typename Class, typename Func, typename... Extra>
void def_classmethod(Class& cls, const char* name, Func&& fn, const Extra&... extra) {
  py::cpp_function function(std::forward<Func>(fn), py::name(name), py::scope(cls), extra...);
  PyObject* method = PyClassMethod_New(function.ptr());
  if (method == nullptr) throw py::error_already_set();
  cls.attr(name) = py::reinterpret_steal<py::object>(method);
}

}  // namespace veltrin::python
