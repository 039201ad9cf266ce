// LTPage, which keeps the core page it was made from and converts its items only when Python
// first iterates it, and the one iterator class of every layout container.
#include <string>

#include "core/utils/numfmt.hpp"
#include "python/layout_classes.hpp"

namespace veltrin::python {

namespace {

const PyItemList& empty_items() {
  static const PyItemList* empty = new PyItemList(std::make_shared<std::vector<PyLTItem>>());
  return *empty;
}

// The end of the items returns no object and sets no error: the host's plain end of iteration.
PyObject* layout_iter_next(PyObject* self) {
  try {
    auto& it = py::handle(self).cast<PyLTPageIter&>();
    if (!it.items || it.index >= it.items->size()) return nullptr;
    // The iterator moves past the item before its object is made, so an item whose object
    // cannot be made is not offered again.
    const PyLTItem& item = (*it.items)[it.index++];
    PyItemList keep = it.items;  // the item stays alive while Python code may run
    return item_to_python(item).release().ptr();
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const py::builtin_exception& e) {
    e.set_error();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
  return nullptr;
}

void register_iter_class(py::module_& m) {
  py::class_<PyLTPageIter> cls(m, "PyLTPageIter", "Iterator over LTPage items",
                           py::custom_type_setup([](PyHeapTypeObject* heap_type) {
                             heap_type->ht_type.tp_iter = PyObject_SelfIter;
                             heap_type->ht_type.tp_iternext = layout_iter_next;
                           }));
  // The class is reached only through the iterators it makes. Its registration lasts as long as
  // the type object does, so the type is kept alive here rather than by the module.
  cls.inc_ref();
  py::delattr(m, "PyLTPageIter");
}

}  // namespace

py::object make_layout_iter(PyItemList items) {
  return py::cast(PyLTPageIter{items ? std::move(items) : empty_items(), 0});
}

void register_ltpage_class(py::module_& m) {
  register_iter_class(m);
  py::class_<PyLTPage> cls(m, "LTPage", "Layout page - result of processing a PDF page.",
                           py::dynamic_attr());
  def_box_attrs(cls, [](const PyLTPage& self) -> const Rect& { return self.bbox(); }, kBBoxDoc);
  cls.def_property_readonly(
         "pageid", [](const PyLTPage& self) { return self.pageid(); },
         "Page identifier (1-based page number)")
      .def_property_readonly(
          "rotate", [](const PyLTPage& self) { return self.rotate(); }, "Page rotation in degrees")
      .def("__iter__", [](PyLTPage& self) { return make_layout_iter(self.materialize_items()); })
      .def("__len__", [](PyLTPage& self) { return self.len(); })
      .def("__repr__", [](const PyLTPage& self) {
        std::string out = "LTPage(pageid=";
        append_int(out, self.pageid());
        out += ", bbox=" + repr_box(self.bbox()) + ")";
        return out;
      });
}

}  // namespace veltrin::python
