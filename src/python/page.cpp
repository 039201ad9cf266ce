#include "python/page.hpp"

#include <optional>

#include "core/interp/resource_manager.hpp"
#include "python/args.hpp"

namespace veltrin::python {

namespace {

struct PyPDFResourceManager {
  PDFResourceManager inner;
  BorrowState borrow;
};

// The object number of a spec's `objid` attribute, when it has a usable nonzero one.
std::optional<std::uint64_t> spec_objid(py::handle spec) {
  PyObject* attr = PyObject_GetAttrString(spec.ptr(), "objid");
  if (attr == nullptr) {
    PyErr_Clear();
    return std::nullopt;
  }
  py::object value = py::reinterpret_steal<py::object>(attr);
  if (!PyLong_Check(attr)) return std::nullopt;
  const unsigned long long id = PyLong_AsUnsignedLongLong(attr);
  if (PyErr_Occurred()) {
    PyErr_Clear();
    return std::nullopt;
  }
  if (id == 0) return std::nullopt;
  return id;
}

}  // namespace

void register_resource_manager_class(py::module_& m) {
  py::class_<PyPDFResourceManager>(m, "PDFResourceManager",
                                   "PDFResourceManager(caching=True)\n--\n\n"
                                   "PDF resource manager: hands out font ids.")
      .def(py::init([](py::handle caching) {
             return PyPDFResourceManager{
                 PDFResourceManager::with_caching(arg_bool(caching, "caching")), {}};
           }),
           "__init__(self, caching=True)\n--\n\n", py::arg("caching") = true)
      .def_property_readonly(
          "caching", [](const PyPDFResourceManager& self) { return self.inner.caching(); },
          "Whether font ids are reused per object.")
      .def(
          "get_font",
          [](PyPDFResourceManager& self, py::handle objid, py::handle spec) {
            BorrowState::Exclusive guard(self.borrow);
            std::optional<std::uint64_t> id;
            if (!objid.is_none()) {
              const std::uint64_t given = arg_u64(objid, "objid");
              if (given != 0) id = given;
            }
            if (!id) id = spec_objid(spec);
            return self.inner.get_font(id);
          },
          "get_font(self, objid, spec)\n--\n\nThe font id for a font object.", py::arg("objid"),
          py::arg("spec"));
}

void register_page_class(py::module_& m) { (void)m; }

}  // namespace veltrin::python
