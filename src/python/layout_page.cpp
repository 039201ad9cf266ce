// LTPage, which keeps the core page it was made from and converts its items only when Python
// first iterates it, and the one iterator class of every layout container.
#include <string>

#include "core/utils/numfmt.hpp"
#include "python/layout_classes.hpp"

namespace veltrin::python {

namespace {

// The object for the child at `index` of the iterator's source, or null past the end.
struct NextChild {
  std::size_t index;

  py::object operator()(const PyItemList& items) const {
    if (!items || index >= items->size()) return {};
    return item_to_python((*items)[index]);
  }
  py::object operator()(const std::shared_ptr<const TextLineCommon>& line) const {
    if (index >= line->elements.size()) return {};
    return element_to_python(line->elements[index]);
  }
  template <typename Box>
    requires requires(const Box& box) { box.lines; }
  py::object operator()(const std::shared_ptr<const Box>& box) const {
    if (index >= box->lines.size()) return {};
    using Line = std::decay_t<decltype(box->lines[index])>;
    using PyLine = std::conditional_t<std::is_same_v<Line, LTTextLineHorizontal>,
                                      PyLTTextLineHorizontal, PyLTTextLineVertical>;
    return item_to_python(PyLine{std::shared_ptr<const Line>(box, &box->lines[index])});
  }
  py::object operator()(const std::shared_ptr<const LTFigure>& figure) const {
    if (index >= figure->container.items.size()) return {};
    return core_item_to_python(figure->container.items[index], figure);
  }
};

// The end of the items returns no object and sets no error: the host's plain end of iteration.
PyObject* layout_iter_next(PyObject* self) {
  try {
    auto& it = py::handle(self).cast<PyLTPageIter&>();
    // The source stays alive while Python code may run, and the iterator moves past the item
    // first, so an item whose object cannot be made is not offered again.
    const auto source = it.source;
    const std::size_t index = it.index++;
    py::object next = std::visit(NextChild{index}, source);
    if (!next) {
      it.index = index;  // at the end it stays there
      return nullptr;
    }
    return next.release().ptr();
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

py::object make_layout_iter(PyLTPageIter iter) { return py::cast(std::move(iter)); }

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
      .def("__iter__",
           [](PyLTPage& self) { return make_layout_iter({self.materialize_items(), 0}); })
      .def("__len__", [](PyLTPage& self) { return self.len(); })
      .def("__repr__", [](const PyLTPage& self) {
        std::string out = "LTPage(pageid=";
        append_int(out, self.pageid());
        out += ", bbox=" + repr_box(self.bbox()) + ")";
        return out;
      });
}

}  // namespace veltrin::python
