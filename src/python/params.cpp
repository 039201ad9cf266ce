/*
 * Binds PyLAParams to Python as the class LAParams and turns it into core LAParams. The
 * constructor and every attribute setter convert each input on the spot through arg_double,
 * arg_bool_like or arg_boxes_flow, so a value of the wrong type fails when it is assigned. The
 * combined values are checked only by LAParams::create, inside laparams_to_core. LAParamsArg
 * checks an argument's kind when it is built and leaves that check of the values to to_core.
 */
#include "python/params.hpp"

#include <string>
#include <utility>

#include "core/utils/numfmt.hpp"
#include "python/args.hpp"
#include "python/attribute.hpp"

namespace veltrin::python {

namespace {

// The first line and the -- separator follow the text-signature form that Python's inspect reads.
// The defaults written there should agree with the py::arg defaults in register_laparams_class.
constexpr const char* kClassDoc =
    "LAParams(line_overlap=0.5, char_margin=2.0, line_margin=0.5, word_margin=0.1, "
    "boxes_flow=0.5, detect_vertical=False, all_texts=False)\n--\n\n"
    "Layout analysis parameters.\n\n"
    "Controls how characters are grouped into lines, words, and text boxes.";

// None stands for an absent boxes_flow, and any other value must convert to a float. The
// constructor and the setter both go through this function, so both accept None.
std::optional<double> arg_boxes_flow(py::handle value) {
  if (value.is_none()) return std::nullopt;
  return arg_double(value, "boxes_flow");
}

// The result has the shape LAParams(line_overlap=…, char_margin=…, line_margin=…, word_margin=…,
// boxes_flow=Some(…) or None, detect_vertical=true|false, all_texts=true|false). The margins use
// the display format and boxes_flow uses the debug format.
std::string laparams_repr(const PyLAParams& p) {
  const std::pair<const char*, double> margins[] = {{"line_overlap", p.line_overlap},
                                                    {"char_margin", p.char_margin},
                                                    {"line_margin", p.line_margin},
                                                    {"word_margin", p.word_margin}};
  std::string out = "LAParams(";
  // Each margin is followed by ", ", so the boxes_flow part that comes next needs no separator of
  // its own.
  for (const auto& [name, value] : margins) {
    out += name;
    out += '=';
    append_float_display(out, value);
    out += ", ";
  }
  out += "boxes_flow=";
  if (p.boxes_flow) {
    out += "Some(";
    append_float_debug(out, *p.boxes_flow);
    out += ')';
  } else {
    out += "None";
  }
  out += p.detect_vertical ? ", detect_vertical=true" : ", detect_vertical=false";
  out += p.all_texts ? ", all_texts=true)" : ", all_texts=false)";
  return out;
}

// A double attribute: read as a float, written from anything that converts to one.
template <typename Class>
void def_double(Class& cls, const char* name, double PyLAParams::*field) {
  def_attribute(
      cls, name, [field](const PyLAParams& self) { return self.*field; },
      [field, name](PyLAParams& self, py::handle value) { self.*field = arg_double(value, name); });
}

// This mirrors def_double for the two flags. The getter returns a Python bool, and the setter
// accepts whatever arg_bool_like accepts, reporting errors under the attribute's name.
template <typename Class>
void def_flag(Class& cls, const char* name, bool PyLAParams::*field) {
  def_attribute(
      cls, name, [field](const PyLAParams& self) { return self.*field; },
      [field, name](PyLAParams& self, py::handle value) {
        self.*field = arg_bool_like(value, name);
      });
}

}  // namespace

void raise_laparams_error(const LAParamsError& error) {
  throw py::value_error(std::string(error.message()));
}

LAParams laparams_to_core(const PyLAParams& p) {
  // All seven fields go to LAParams::create. raise_laparams_error never returns, so the
  // dereference below is reached only when create succeeded.
  auto params = LAParams::create(p.line_overlap, p.char_margin, p.line_margin, p.word_margin,
                                 p.boxes_flow, p.detect_vertical, p.all_texts);
  if (!params) raise_laparams_error(params.error());
  return *params;
}

LAParamsArg::LAParamsArg(py::handle value, const char* param) {
  // None passes, as does a PyLAParams or any subclass of it. Any other value raises a TypeError
  // that names `param`.
  if (!value.is_none() && !py::isinstance<PyLAParams>(value)) {
    raise_type_error(param, "LAParams or None", value);
  }
  // An owning reference keeps the argument alive until to_core reads it.
  value_ = py::reinterpret_borrow<py::object>(value);
}

std::optional<LAParams> LAParamsArg::to_core() const {
  if (value_.is_none()) return std::nullopt;
  // The values are read at this moment, so changes made to the object after the LAParamsArg was
  // built are still seen.
  return laparams_to_core(value_.cast<const PyLAParams&>());
}

void register_laparams_class(py::module_& m) {
  auto cls = py::class_<PyLAParams>(m, "LAParams", kClassDoc);
  // The parameters arrive as raw handles, so each one is converted by the same helpers as the
  // setters, with errors named after the parameter.
  cls.def(py::init([](py::handle line_overlap, py::handle char_margin, py::handle line_margin,
                      py::handle word_margin, py::handle boxes_flow, py::handle detect_vertical,
                      py::handle all_texts) {
            PyLAParams p;
            p.line_overlap = arg_double(line_overlap, "line_overlap");
            p.char_margin = arg_double(char_margin, "char_margin");
            p.line_margin = arg_double(line_margin, "line_margin");
            p.word_margin = arg_double(word_margin, "word_margin");
            p.boxes_flow = arg_boxes_flow(boxes_flow);
            p.detect_vertical = arg_bool_like(detect_vertical, "detect_vertical");
            p.all_texts = arg_bool_like(all_texts, "all_texts");
            return p;
          }),
          "__init__(self, line_overlap=0.5, char_margin=2.0, line_margin=0.5, word_margin=0.1, "
          "boxes_flow=0.5, detect_vertical=False, all_texts=False)\n--\n\n",
          py::arg("line_overlap") = 0.5, py::arg("char_margin") = 2.0,
          py::arg("line_margin") = 0.5, py::arg("word_margin") = 0.1,
          py::arg("boxes_flow") = 0.5, py::arg("detect_vertical") = false,
          py::arg("all_texts") = false)
      .def("__repr__", &laparams_repr, "__repr__(self)\n--\n\n");
  def_double(cls, "line_overlap", &PyLAParams::line_overlap);
  def_double(cls, "char_margin", &PyLAParams::char_margin);
  def_double(cls, "line_margin", &PyLAParams::line_margin);
  def_double(cls, "word_margin", &PyLAParams::word_margin);
  // boxes_flow cannot use def_double because it may be None. The getter returns None or a float,
  // and the setter accepts None.
  def_attribute(
      cls, "boxes_flow", [](const PyLAParams& self) -> py::object {
        if (!self.boxes_flow) return py::none();
        return py::float_(*self.boxes_flow);
      },
      [](PyLAParams& self, py::handle value) { self.boxes_flow = arg_boxes_flow(value); });
  def_flag(cls, "detect_vertical", &PyLAParams::detect_vertical);
  def_flag(cls, "all_texts", &PyLAParams::all_texts);
}

}  // namespace veltrin::python
