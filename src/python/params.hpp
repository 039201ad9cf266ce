// Layout-analysis parameters as Python sees them: the class LAParams, and the one conversion to
// the core parameters that every call taking `laparams` goes through.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>

#include "core/layout/params.hpp"

namespace veltrin::python {

namespace py = pybind11;

// A plain mutable record: nothing is checked until a call hands it to the core.
struct PyLAParams {
  double line_overlap = 0.5;
  double char_margin = 2.0;
  double line_margin = 0.5;
  double word_margin = 0.1;
  std::optional<double> boxes_flow = 0.5;
  bool detect_vertical = false;
  bool all_texts = false;
};

// ValueError with the refusal's message. A ValueError, not an exception class of our own, so
// that `except Exception` and `except ValueError` handlers see it like any other bad argument.
[[noreturn]] void raise_laparams_error(const LAParamsError& error);

// The core parameters of the object's current values; ValueError when boxes_flow is refused.
LAParams laparams_to_core(const PyLAParams& params);

// A `laparams` argument: None or an LAParams (a subclass too), anything else a TypeError naming
// the parameter. The kind is checked when the argument is taken; the values are read, and a bad
// boxes_flow refused, only when `to_core` is called, at the point each call fixes for it.
class LAParamsArg {
 public:
  explicit LAParamsArg(py::handle value, const char* param = "laparams");
  // Absent for None.
  std::optional<LAParams> to_core() const;

 private:
  py::object value_;
};

void register_laparams_class(py::module_& m);

}  // namespace veltrin::python
