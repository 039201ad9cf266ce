// The casting group: safe_int, safe_float, safe_matrix, safe_rgb, safe_cmyk, safe_rect,
// safe_rect_list.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>

#include "core/model/objects.hpp"

namespace veltrin::python {

namespace py = pybind11;

// The casts' own lenient conversion: None, bools (NumPy's too), integers (anything with an
// integer index), reals (anything with a float conversion, and ints too large for 64 bits),
// bytes and str as byte strings, dicts with str keys, and sequences. Anything else, and every
// error met on the way, gives nothing; it never raises.
std::optional<PDFObject> obj_to_pdf(py::handle obj);

void register_casting_group(py::module_& m);

}  // namespace veltrin::python
