// Settable attributes of binding classes.
#pragma once

#include <pybind11/pybind11.h>

#include <utility>

namespace veltrin::python {

namespace py = pybind11;

// A settable attribute whose deletion is refused with the message every such attribute uses.
// `set` converts the value before it stores anything, so a refused value leaves the object as
// it was. `doc` is the attribute's docstring, or null for none.
template <typename Class, typename Get, typename Set>
void def_attribute(Class& cls, const char* name, Get get, Set set, const char* doc = nullptr) {
  py::cpp_function fget(std::move(get));
  py::cpp_function fset(std::move(set));
  py::cpp_function fdel([](py::handle) { throw py::attribute_error("can't delete attribute"); });
  auto* property_type = reinterpret_cast<PyObject*>(&PyProperty_Type);
  py::object doc_obj = doc != nullptr ? py::object(py::str(doc)) : py::object(py::none());
  cls.attr(name) = py::reinterpret_borrow<py::object>(property_type)(fget, fset, fdel, doc_obj);
}

}  // namespace veltrin::python
