// The utility group: matrix helpers, number and text formatting, AES padding, and Plane.
#include "python/utils.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "core/codec/aes.hpp"
#include "core/layout/bidi.hpp"
#include "core/utils/matrix.hpp"
#include "core/utils/text.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/input.hpp"

namespace veltrin::python {

namespace {

// Reads six numbers in the order a, b, c, d, e, f; conversion errors name `param`.
Matrix arg_matrix(py::handle value, const char* param) {
  const auto v = arg_float_tuple<6>(value, param);
  return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

Point arg_point(py::handle value, const char* param) {
  const auto v = arg_float_tuple<2>(value, param);
  return Point{v[0], v[1]};
}

// Writes the same field order that arg_matrix reads, so a tuple passed in and returned keeps its
// layout.
py::tuple matrix_to_py(const Matrix& m) { return py::make_tuple(m.a, m.b, m.c, m.d, m.e, m.f); }

// The core refuses out-of-range numbers with an InvalidArgument whose text is the whole message.
py::str formatted_or_raise(Result<std::string> text) {
  // A failed Result becomes a ValueError that carries the core's text unchanged.
  if (!text) throw py::value_error(text.error().text());
  return py::str(*text);
}

}  // namespace

// Each function converts its arguments in parameter order before any core call, so with several
// bad arguments the first one is reported.
void register_utils_group(py::module_& m) {
  m.def(
      "mult_matrix",
      [](py::handle m1, py::handle m0) {
        // mult_matrix gets m1 as its first operand, which matches the docstring's "m1 applied
        // first".
        const Matrix a = arg_matrix(m1, "m1");
        const Matrix b = arg_matrix(m0, "m0");
        return matrix_to_py(mult_matrix(a, b));
      },
      "mult_matrix(m1, m0)\n--\n\nThe product of two matrices: m1 applied first, then m0.",
      py::arg("m1"), py::arg("m0"));
  m.def(
      "translate_matrix",
      [](py::handle m, py::handle v) {
        const Matrix mx = arg_matrix(m, "m");
        return matrix_to_py(translate_matrix(mx, arg_point(v, "v")));
      },
      "translate_matrix(m, v)\n--\n\nThe matrix with its translation moved to the image of v.",
      py::arg("m"), py::arg("v"));
  m.def(
      "apply_matrix_pt",
      [](py::handle m, py::handle v) {
        const Matrix mx = arg_matrix(m, "m");
        const Point p = apply_matrix_pt(mx, arg_point(v, "v"));
        return py::make_tuple(p.x, p.y);
      },
      "apply_matrix_pt(m, v)\n--\n\nThe point transformed by the matrix.", py::arg("m"),
      py::arg("v"));
  m.def(
      "apply_matrix_rect",
      [](py::handle m, py::handle rect) {
        const Matrix mx = arg_matrix(m, "m");
        // The rect is read as (x0, y0, x1, y1), the order in which the result is also returned.
        const auto r = arg_float_tuple<4>(rect, "rect");
        const Rect out = apply_matrix_rect(mx, Rect{r[0], r[1], r[2], r[3]});
        return py::make_tuple(out.x0, out.y0, out.x1, out.y1);
      },
      "apply_matrix_rect(m, rect)\n--\n\nThe bounding box of the transformed box.", py::arg("m"),
      py::arg("rect"));
  m.def(
      "format_int_alpha",
      [](py::handle value) {
        // arg_u32 checks only the integer argument. The range check belongs to the core, whose
        // refusal becomes a ValueError here.
        return formatted_or_raise(format_int_alpha(arg_u32(value, "value")));
      },
      "format_int_alpha(value)\n--\n\nThe number in lower-case letters: 1 a, 26 z, 27 aa.",
      py::arg("value"));
  m.def(
      "format_int_roman",
      [](py::handle value) {
        // By the docstring's 1 to 3999 range, 4000 comes back as a ValueError.
        return formatted_or_raise(format_int_roman(arg_u32(value, "value")));
      },
      "format_int_roman(value)\n--\n\nThe number from 1 to 3999 as a lower-case roman numeral.",
      py::arg("value"));
  m.def(
      "shorten_str",
      [](py::handle s, py::handle size) {
        const std::string text = arg_str(s, "s");
        return py::str(shorten_str(text, arg_u64(size, "size")));
      },
      "shorten_str(s, size)\n--\n\nThe text cut to about size characters around \" ... \".",
      py::arg("s"), py::arg("size"));
  m.def(
      "reorder_text_for_output",
      [](py::handle text) { return py::str(reorder_text_for_output(arg_str(text, "text"))); },
      "reorder_text_for_output(text)\n--\n\n"
      "Every line in display order, then Arabic presentation forms normalised.",
      py::arg("text"));
  m.def(
      "unpad_aes",
      [](py::handle data) {
        // An empty result means the argument is not bytes-like, which is raised as TypeError
        // before any unpadding.
        const auto bytes = copy_byte_buffer(data);
        if (!bytes) throw py::type_error("expected bytes-like object");
        return to_py_bytes(unpad_aes(*bytes));
      },
      "unpad_aes(data)\n--\n\nThe data without a valid AES padding; otherwise unchanged.",
      py::arg("data"));
  // Plane is registered after the functions, as the header says.
  register_plane_class(m);
}

}  // namespace veltrin::python
