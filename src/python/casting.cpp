// The casting group: the core's lenient casts for loosely typed Python values. Nothing here
// raises for a bad value: whatever does not fit gives None.
#include "python/casting.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <tuple>

#include "core/limits.hpp"
#include "core/utils/casting.hpp"
#include "python/convert.hpp"

namespace veltrin::python {

namespace {

using MaybeObject = std::optional<PDFObject>;

MaybeObject obj_to_pdf_at(py::handle obj, std::size_t depth);

// A new reference or nothing, with the Python error cleared.
py::object steal_or_clear(PyObject* p) {
  if (p == nullptr) PyErr_Clear();
  return py::reinterpret_steal<py::object>(p);
}

std::optional<bool> truth_of(py::handle obj) {
  const int truth = PyObject_IsTrue(obj.ptr());
  if (truth < 0) {
    PyErr_Clear();
    return std::nullopt;
  }
  return truth == 1;
}

// Keys and values are taken from a snapshot of the items: converting a value may run Python code
// that changes the dict, and must not leave the loop holding borrowed references to freed items.
MaybeObject dict_to_pdf(py::handle obj, std::size_t depth) {
  py::object items = steal_or_clear(PyDict_Items(obj.ptr()));
  if (!items) return std::nullopt;
  PDFDict dict;
  const Py_ssize_t n = PyList_GET_SIZE(items.ptr());
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* pair = PyList_GET_ITEM(items.ptr(), i);
    PyObject* key = PyTuple_GET_ITEM(pair, 0);
    if (!PyUnicode_Check(key)) return std::nullopt;
    const auto name = str_utf8(key);
    if (!name) return std::nullopt;
    MaybeObject value = obj_to_pdf_at(PyTuple_GET_ITEM(pair, 1), depth + 1);
    if (!value) return std::nullopt;
    dict.insert_or_assign(std::string(*name), std::move(*value));
  }
  return PDFObject::dict(std::move(dict));
}

bool is_sequence(py::handle obj) {
  try {
    return is_registered_sequence(obj);
  } catch (py::error_already_set&) {
    return false;
  }
}

MaybeObject sequence_to_pdf(py::handle obj, std::size_t depth) {
  const Py_ssize_t n = PySequence_Length(obj.ptr());
  if (n < 0) {
    PyErr_Clear();
    return std::nullopt;
  }
  PDFArray array;
  for (Py_ssize_t i = 0; i < n; ++i) {
    py::object item = steal_or_clear(PySequence_GetItem(obj.ptr(), i));
    if (!item) return std::nullopt;
    MaybeObject value = obj_to_pdf_at(item, depth + 1);
    if (!value) return std::nullopt;
    array.push_back(std::move(*value));
  }
  return PDFObject::array(std::move(array));
}

// A container that holds itself, directly or through others, runs into the depth bound and so
// gives nothing, like any other value that does not convert.
MaybeObject obj_to_pdf_at(py::handle obj, std::size_t depth) {
  if (depth > limits::kMaxNestingDepth) return std::nullopt;
  PyObject* p = obj.ptr();
  if (p == Py_None) return PDFObject::null();
  if (is_bool_like(obj)) {
    const auto truth = truth_of(obj);
    if (!truth) return std::nullopt;
    return PDFObject::boolean(*truth);
  }
  // An int too large for 64 bits fails the first test and becomes a real.
  if (const auto i = index_as_i64(obj)) return PDFObject::integer(*i);
  if (const auto d = number_as_double(obj)) return PDFObject::real(*d);
  if (PyBytes_Check(p)) {
    const ByteView b = bytes_view(obj);
    return PDFObject::string(Bytes(b.begin(), b.end()));
  }
  if (PyUnicode_Check(p)) {
    // Lone surrogates have no UTF-8 form. Such a str is never taken apart as a sequence of
    // one-character strings, each of which would be a sequence again.
    const auto text = str_utf8(obj);
    if (!text) return std::nullopt;
    return PDFObject::string(*text);
  }
  if (PyDict_Check(p)) return dict_to_pdf(obj, depth);
  if (PyList_Check(p) || PyTuple_Check(p) || is_sequence(obj)) return sequence_to_pdf(obj, depth);
  return std::nullopt;
}

// Every argument converted, left to right; nothing as soon as one does not convert.
template <std::size_t N>
std::optional<std::array<PDFObject, N>> convert_all(const std::array<py::handle, N>& args) {
  std::array<PDFObject, N> out;
  for (std::size_t i = 0; i < N; ++i) {
    MaybeObject value = obj_to_pdf(args[i]);
    if (!value) return std::nullopt;
    out[i] = std::move(*value);
  }
  return out;
}

py::tuple floats(std::span<const double> values) {
  py::tuple out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = py::float_(values[i]);
  return out;
}
py::object to_py(std::int64_t v) { return py::int_(v); }
py::object to_py(double v) { return py::float_(v); }
template <std::size_t N>
py::object to_py(const std::array<double, N>& v) {
  return floats(v);
}
py::object to_py(const Rect& r) { return floats(std::array<double, 4>{r.x0, r.y0, r.x1, r.y1}); }
py::object to_py(const Matrix& m) {
  return floats(std::array<double, 6>{m.a, m.b, m.c, m.d, m.e, m.f});
}

// The arguments converted, then the cast applied to them; None when either gives nothing.
template <std::size_t N, typename Cast>
py::object cast_args(const std::array<py::handle, N>& args, Cast cast) {
  const auto converted = convert_all<N>(args);
  if (!converted) return py::none();
  const auto result = std::apply(cast, *converted);
  if (!result) return py::none();
  return to_py(*result);
}

// Four lenient floats, under the names safe_cmyk and safe_rect.
py::object quadruple(py::handle a, py::handle b, py::handle c, py::handle d) {
  return cast_args<4>({a, b, c, d}, [](const auto&... v) { return safe_float_quadruple(v...); });
}

}  // namespace

std::optional<PDFObject> obj_to_pdf(py::handle obj) { return obj_to_pdf_at(obj, 0); }

void register_casting_group(py::module_& m) {
  m.def(
      "safe_int", [](py::handle obj) { return cast_args<1>({obj}, safe_int); },
      "safe_int(obj)\n--\n\n", py::arg("obj"));
  m.def(
      "safe_float", [](py::handle obj) { return cast_args<1>({obj}, safe_float); },
      "safe_float(obj)\n--\n\n", py::arg("obj"));
  m.def(
      "safe_matrix",
      [](py::handle a, py::handle b, py::handle c, py::handle d, py::handle e, py::handle f) {
        return cast_args<6>({a, b, c, d, e, f}, [](const auto&... v) { return safe_matrix(v...); });
      },
      "safe_matrix(a, b, c, d, e, f)\n--\n\n", py::arg("a"), py::arg("b"), py::arg("c"),
      py::arg("d"), py::arg("e"), py::arg("f"));
  m.def(
      "safe_rgb",
      [](py::handle r, py::handle g, py::handle b) {
        return cast_args<3>({r, g, b}, [](const auto&... v) { return safe_rgb(v...); });
      },
      "safe_rgb(r, g, b)\n--\n\n", py::arg("r"), py::arg("g"), py::arg("b"));
  m.def("safe_cmyk", &quadruple, "safe_cmyk(c, m, y, k)\n--\n\n", py::arg("c"), py::arg("m"),
        py::arg("y"), py::arg("k"));
  m.def("safe_rect", &quadruple, "safe_rect(a, b, c, d)\n--\n\n", py::arg("a"), py::arg("b"),
        py::arg("c"), py::arg("d"));
  m.def(
      "safe_rect_list", [](py::handle obj) { return cast_args<1>({obj}, safe_rect_list); },
      "safe_rect_list(obj)\n--\n\n", py::arg("obj"));
}

}  // namespace veltrin::python
