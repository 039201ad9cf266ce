// Module start-up: builds the one flat module `_veltrin`, once per process.
#include <pybind11/pybind11.h>

#include "python/attach.hpp"
#include "python/casting.hpp"
#include "python/codec.hpp"
#include "python/document.hpp"
#include "python/font.hpp"
#include "python/image.hpp"
#include "python/input.hpp"
#include "python/layout.hpp"
#include "python/params.hpp"
#include "python/stream.hpp"
#include "python/table.hpp"
#include "python/utils.hpp"

namespace py = pybind11;

namespace veltrin::python {
namespace {

PyModuleDef g_module_def{};
PyObject* g_module = nullptr;                 // the built module, once it is complete
PyInterpreterState* g_interpreter = nullptr;  // the interpreter that first imported it

// The groups, in the order the module publishes them.
void populate(py::module_& m) {
  m.attr("__version__") = VELTRIN_VERSION;
  register_laparams_class(m);
  register_casting_group(m);
  register_codec_group(m);
  register_document_group(m);
  register_font_group(m);
  register_image_writer_class(m);
  register_layout_group(m);
  register_stream_group(m);
  register_table_group(m);
  register_utils_group(m);
  install_finalization_hook(m);
}

PyObject* init() {
  PyInterpreterState* interp = PyInterpreterState_Get();
  if (g_interpreter == nullptr) {
    g_interpreter = interp;
  } else if (g_interpreter != interp) {
    PyErr_SetString(PyExc_ImportError, "_veltrin does not support sub-interpreters");
    return nullptr;
  }
  if (g_module != nullptr) return Py_NewRef(g_module);

  py::options options;
  options.disable_function_signatures();
  auto m = py::module_::create_extension_module(
      "_veltrin", "Python module for veltrin PDF library.", &g_module_def);
  // With m_size -1 the import system would hand other interpreters a copy of this module's
  // namespace without asking us; with 0 it calls the init function, which refuses them.
  g_module_def.m_size = 0;
#if PY_VERSION_HEX >= 0x030D0000
  if (PyUnstable_Module_SetGIL(m.ptr(), Py_MOD_GIL_USED) != 0) throw py::error_already_set();
#endif
  populate(m);
  g_module = Py_NewRef(m.ptr());
  return m.release().ptr();
}

}  // namespace
}  // namespace veltrin::python

extern "C" PYBIND11_EXPORT PyObject* PyInit__veltrin() {
  try {
    return veltrin::python::init();
  } catch (py::error_already_set& e) {
    e.restore();
    return nullptr;
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_ImportError, e.what());
    return nullptr;
  }
}
