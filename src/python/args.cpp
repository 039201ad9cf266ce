/*
 * Converts Python argument objects into C++ values for the module's entry points, checking the
 * kind first and raising a TypeError or OverflowError whose message names the parameter. The
 * integer readers refuse floats, go through __index__, and then check the range. arg_page_numbers
 * runs arg_u64 on each item. read_float_tuple reports failure only by its return value, so a
 * caller can either return an empty optional or call raise_float_tuple_error. The BorrowState
 * guards mark an object as in use: an exclusive guard refuses while anyone else holds it, and a
 * shared guard refuses only an exclusive holder.
 */
#include "python/args.hpp"

#include <algorithm>
#include <string>

#include "core/utils/numfmt.hpp"
#include "python/convert.hpp"

namespace veltrin::python {

void raise_type_error(const char* param, const char* expected, py::handle got) {
  // The type name is copied into a std::string before the message is built.
  const std::string got_name = Py_TYPE(got.ptr())->tp_name;
  throw py::type_error(std::string("argument '") + param + "' must be " + expected + ", not " +
                       got_name);
}

void raise_overflow(const char* param, const char* range) {
  // The OverflowError becomes the pending Python error, and error_already_set carries it out to
  // the caller.
  PyErr_SetString(PyExc_OverflowError,
                  (std::string("argument '") + param + "' must be " + range).c_str());
  throw py::error_already_set();
}

bool arg_bool(py::handle value, const char* param) {
  if (!PyBool_Check(value.ptr())) raise_type_error(param, "bool", value);
  // PyBool_Check admits only True and False, so comparing with Py_True gives the value, and the
  // int 1 is refused.
  return value.ptr() == Py_True;
}

bool arg_bool_like(py::handle value, const char* param) {
  if (!is_bool_like(value)) raise_type_error(param, "bool", value);
  const int truth = PyObject_IsTrue(value.ptr());
  // PyObject_IsTrue returns -1 when __bool__ raises, and that error is left pending.
  if (truth < 0) throw py::error_already_set();
  return truth == 1;
}

std::string arg_str(py::handle value, const char* param) {
  if (!PyUnicode_Check(value.ptr())) raise_type_error(param, "str", value);
  Py_ssize_t size = 0;
  // The size is the UTF-8 byte length, so embedded NUL characters survive into the returned
  // string.
  const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (text == nullptr) throw py::error_already_set();
  return std::string(text, static_cast<std::size_t>(size));
}

double arg_double(py::handle value, const char* param) {
  PyObject* p = value.ptr();
  const bool has_float = Py_TYPE(p)->tp_as_number != nullptr &&
                         Py_TYPE(p)->tp_as_number->nb_float != nullptr;
  if (!PyFloat_Check(p) && !PyIndex_Check(p) && !has_float) {
    raise_type_error(param, "a number", value);
  }
  const double d = PyFloat_AsDouble(value.ptr());
  // -1.0 is a valid result, so only a pending error marks a failure.
  if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return d;
}

std::int64_t arg_int_in(py::handle value, const char* param, std::int64_t lo, std::int64_t hi,
                        const char* range) {
  // A bool has __index__ and so passes as 0 or 1.
  if (PyFloat_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
    raise_type_error(param, "int", value);
  }
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  // Overflow past long long and a value outside [lo, hi] read alike. For example, -1 given to
  // arg_u32 has v = -1 < lo = 0 and gives "must be between 0 and 4294967295".
  if (overflow != 0 || v < lo || v > hi) raise_overflow(param, range);
  return v;
}

std::uint64_t arg_u64(py::handle value, const char* param) {
  if (PyFloat_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
    raise_type_error(param, "int", value);
  }
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  const unsigned long long v = PyLong_AsUnsignedLongLong(index.ptr());
  // Negative values and values of 2**64 or more both fail here; the library's error is cleared so
  // that the message names the parameter instead.
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    raise_overflow(param, "a non-negative integer below 2**64");
  }
  return v;
}

std::optional<std::vector<std::size_t>> arg_page_numbers(py::handle value, const char* param) {
  if (value.is_none()) return std::nullopt;
  PyObject* p = value.ptr();
  // A str is a sequence of characters, so it is refused explicitly.
  if (PyUnicode_Check(p) || !is_registered_sequence(value)) {
    raise_type_error(param, "a sequence of int or None", value);
  }
  const Py_ssize_t n = PySequence_Size(p);
  if (n < 0) throw py::error_already_set();
  std::vector<std::size_t> out;
  // A lazy sequence (a range) may claim any length: room grows with the items actually read.
  out.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), 4096));
  for (Py_ssize_t i = 0; i < n; ++i) {
    py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(p, i));
    if (!item) throw py::error_already_set();
    out.push_back(static_cast<std::size_t>(arg_u64(item, param)));
  }
  return out;
}

bool read_float_tuple(py::handle value, double* out, std::size_t n) {
  PyObject* p = value.ptr();
  if (!PyTuple_Check(p) || static_cast<std::size_t>(PyTuple_GET_SIZE(p)) != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = PyFloat_AsDouble(PyTuple_GET_ITEM(p, static_cast<Py_ssize_t>(i)));
    if (d == -1.0 && PyErr_Occurred()) {
      // The conversion error is cleared so that the caller's TypeError is raised in its place.
      PyErr_Clear();
      return false;
    }
    out[i] = d;
  }
  return true;
}

void raise_float_tuple_error(const char* param, std::size_t n, py::handle got) {
  std::string what = std::string("argument '") + param + "' must be a tuple of ";
  append_int(what, static_cast<std::int64_t>(n));
  what += " numbers, not ";
  PyObject* p = got.ptr();
  if (!PyTuple_Check(p)) {
    what += Py_TYPE(p)->tp_name;
  } else if (static_cast<std::size_t>(PyTuple_GET_SIZE(p)) != n) {
    // For example, n = 6 and (1, 2) read "must be a tuple of 6 numbers, not a tuple of 2 items".
    what += "a tuple of ";
    append_int(what, PyTuple_GET_SIZE(p));
    what += " items";
  } else {
    what += "a tuple holding a non-number";
  }
  throw py::type_error(what);
}

BorrowState::Exclusive::Exclusive(BorrowState& state) : state_(state) {
  // The destructor clears the flag, so a second Exclusive fails only while the first is alive.
  if (state.exclusive_ || state.readers_ > 0) throw std::runtime_error("Already borrowed");
  state.exclusive_ = true;
}

BorrowState::Shared::Shared(BorrowState& state) : state_(state) {
  if (state.exclusive_) throw std::runtime_error("Already borrowed");
  ++state.readers_;
}

}  // namespace veltrin::python
