// Plane: arbitrary Python objects indexed by their boxes in a core Plane.
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/utils/plane.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/gc.hpp"
#include "python/utils.hpp"

namespace veltrin::python {

namespace {

// The core's view of one object: its box as read when it entered, and its identity. Two entries
// are the same exactly when they stand for the same object.
struct PyPlaneItem {
  Rect box;
  PyObject* ptr = nullptr;
  Rect bbox() const { return box; }
  bool operator==(const PyPlaneItem& other) const { return ptr == other.ptr; }
};

struct PyPlane {
  Plane<PyPlaneItem> inner;
  Rect bbox;
  // refs[id] owns the object of the core entry with that id. Removed entries keep theirs, so an
  // identity in the core can never be taken over by a new object while the plane lives.
  std::vector<py::object> refs;
  // The live ids of each object, ascending: removal finds the object's first entry without
  // scanning every entry ever added.
  std::unordered_map<PyObject*, std::deque<std::size_t>> live_ids;
  BorrowState borrow;
};

struct PyPlaneIter {
  std::vector<py::object> items;
  std::size_t index = 0;
};

Rect arg_box(py::handle value, const char* param) {
  const auto v = arg_float_tuple<4>(value, param);
  return Rect{v[0], v[1], v[2], v[3]};
}

double float_attr(py::handle obj, const char* name) {
  py::object value = py::reinterpret_steal<py::object>(PyObject_GetAttrString(obj.ptr(), name));
  if (!value) throw py::error_already_set();
  const double d = PyFloat_AsDouble(value.ptr());
  if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return d;
}

// The box from a `bbox` attribute that is a tuple of four numbers, else from x0, y0, x1, y1.
// Only a missing `bbox` or one of another form falls back: an error raised while reading it
// (a property that fails) is the caller's to see.
PyPlaneItem item_from_py(py::handle obj) {
  py::object bbox = py::reinterpret_steal<py::object>(PyObject_GetAttrString(obj.ptr(), "bbox"));
  if (!bbox) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
    PyErr_Clear();
  } else if (const auto v = float_tuple<4>(bbox)) {
    return PyPlaneItem{Rect{(*v)[0], (*v)[1], (*v)[2], (*v)[3]}, obj.ptr()};
  }
  const double x0 = float_attr(obj, "x0");
  const double y0 = float_attr(obj, "y0");
  const double x1 = float_attr(obj, "x1");
  const double y1 = float_attr(obj, "y1");
  return PyPlaneItem{Rect{x0, y0, x1, y1}, obj.ptr()};
}

std::vector<py::object> find_objects(const PyPlane& self, const Rect& query) {
  std::vector<py::object> out;
  for (const auto& [id, item] : self.inner.find_with_indices(query)) out.push_back(self.refs[id]);
  return out;
}

py::list to_list(std::vector<py::object> objects) {
  py::list out(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) out[i] = std::move(objects[i]);
  return out;
}

void register_plane_iter_class(py::module_& m) {
  auto refs = [](PyPlaneIter& self, auto&& fn) {
    for (py::object& item : self.items) fn(item);
  };
  auto cls = py::class_<PyPlaneIter>(m, "PyPlaneIter", gc_support<PyPlaneIter>(refs),
                                     "Iterator over the objects of a Plane.");
  cls
      .def(
          "__iter__", [](py::object self) { return self; }, "__iter__(self)\n--\n\n")
      .def(
          "__next__",
          [](PyPlaneIter& self) -> py::object {
            if (self.index >= self.items.size()) throw py::stop_iteration();
            return self.items[self.index++];
          },
          "__next__(self)\n--\n\n");
  // The iterator is made only by Plane.__iter__; the module does not publish its type. Nothing
  // else would keep the type alive, so one reference to it is never given back.
  cls.inc_ref();
  py::delattr(m, "PyPlaneIter");
}

}  // namespace

void register_plane_class(py::module_& m) {
  register_plane_iter_class(m);
  auto refs = [](PyPlane& self, auto&& fn) {
    for (py::object& ref : self.refs) fn(ref);
  };
  py::class_<PyPlane>(m, "Plane", gc_support<PyPlane>(refs),
                      "Plane(bbox, gridsize=50)\n--\n\n"
                      "A spatial index of objects by their bounding boxes (x0, y0, x1, y1).")
      .def(py::init([](py::handle bbox, py::handle gridsize) {
             const Rect box = arg_box(bbox, "bbox");
             const auto grid = arg_i32(gridsize, "gridsize");
             return PyPlane{Plane<PyPlaneItem>(box, grid), box, {}, {}};
           }),
           "__init__(self, bbox, gridsize=50)\n--\n\n", py::arg("bbox"), py::arg("gridsize") = 50)
      .def(
          "add",
          [](PyPlane& self, py::handle obj) {
            BorrowState::Exclusive guard(self.borrow);
            PyPlaneItem item = item_from_py(obj);
            self.refs.reserve(self.refs.size() + 1);
            const std::size_t id = self.refs.size();
            self.inner.add(item);
            self.refs.push_back(py::reinterpret_borrow<py::object>(obj));
            self.live_ids[obj.ptr()].push_back(id);
          },
          "add(self, obj)\n--\n\nAdd an object with a bbox attribute or x0, y0, x1, y1.",
          py::arg("obj"))
      .def(
          "extend",
          [](PyPlane& self, py::handle objs) {
            BorrowState::Exclusive guard(self.borrow);
            PyObject* p = objs.ptr();
            if (!PyList_Check(p) && !PyTuple_Check(p) && !is_registered_sequence(objs)) {
              raise_type_error("objs", "a list, tuple or sequence", objs);
            }
            const Py_ssize_t n = PySequence_Length(p);
            if (n < 0) throw py::error_already_set();
            // Every item becomes an entry before the plane changes: a failure adds nothing.
            std::vector<PyPlaneItem> items;
            std::vector<py::object> objects;
            for (Py_ssize_t i = 0; i < n; ++i) {
              py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(p, i));
              if (!item) throw py::error_already_set();
              items.push_back(item_from_py(item));
              objects.push_back(std::move(item));
            }
            self.refs.reserve(self.refs.size() + objects.size());
            self.inner.extend(std::move(items));
            for (py::object& obj : objects) {
              self.live_ids[obj.ptr()].push_back(self.refs.size());
              self.refs.push_back(std::move(obj));
            }
          },
          "extend(self, objs)\n--\n\nAdd every object of a sequence, or none when one fails.",
          py::arg("objs"))
      .def(
          "remove",
          [](PyPlane& self, py::handle obj) {
            BorrowState::Exclusive guard(self.borrow);
            const auto found = self.live_ids.find(obj.ptr());
            if (found == self.live_ids.end()) return false;
            const std::size_t id = found->second.front();
            found->second.pop_front();
            if (found->second.empty()) self.live_ids.erase(found);
            return self.inner.remove_by_id(id);
          },
          "remove(self, obj)\n--\n\nRemove this very object; whether it was there.",
          py::arg("obj"))
      .def(
          "find",
          [](PyPlane& self, py::handle bbox) {
            const Rect query = arg_box(bbox, "bbox");
            BorrowState::Shared guard(self.borrow);
            return to_list(find_objects(self, query));
          },
          "find(self, bbox)\n--\n\nThe objects whose boxes strictly overlap bbox.",
          py::arg("bbox"))
      .def(
          "__iter__",
          [](PyPlane& self) {
            BorrowState::Shared guard(self.borrow);
            return PyPlaneIter{find_objects(self, self.bbox), 0};
          },
          "__iter__(self)\n--\n\n")
      .def(
          "__len__",
          [](PyPlane& self) {
            BorrowState::Shared guard(self.borrow);
            return self.inner.find_with_indices(self.bbox).size();
          },
          "__len__(self)\n--\n\n");
}

}  // namespace veltrin::python
