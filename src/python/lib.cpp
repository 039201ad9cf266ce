// Module start-up: builds the one flat module `_veltrin`, once per process.
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace {

PyModuleDef g_module_def{};

void populate(py::module_& m) {
  m.attr("__version__") = VELTRIN_VERSION;
}

}  // namespace

extern "C" PYBIND11_EXPORT PyObject* PyInit__veltrin() {
  try {
    auto m = py::module_::create_extension_module(
        "_veltrin", "Python module for veltrin PDF library.", &g_module_def);
    populate(m);
    return m.release().ptr();
  } catch (py::error_already_set& e) {
    e.restore();
    return nullptr;
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_ImportError, e.what());
    return nullptr;
  }
}
