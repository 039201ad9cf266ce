// The text side of a layout page: characters, virtual spaces and line ends, text lines and
// text boxes. Values only: nothing here refers back to the core page.
#include <string>

#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/layout_classes.hpp"

namespace veltrin::python {

namespace {

// Turns an optional colour-space name into a PSLiteral through name_to_psliteral, or None when the
// character has none; the ncs and scs getters use it.
py::object literal_or_none(const std::optional<std::string>& name) {
  if (!name) return py::none();
  return name_to_psliteral(*name);
}

// A colour as graphicstate gives it: a tuple of floats, or the int 0 for none.
py::object color_tuple_or_zero(const std::optional<ColorComponents>& color) {
  // A three-component colour gives a tuple of three floats, unlike the list form that the
  // stroking_color and non_stroking_color getters return.
  if (!color) return py::int_(0);
  py::tuple out(color->size());
  for (std::size_t i = 0; i < color->size(); ++i) out[i] = py_float((*color)[i]);
  return out;
}

// A fresh namespace at every read: what callers change on it never reaches the character.
py::object graphicstate(const LTChar& c) {
  // SimpleNamespace is looked up through the import on every call; ncs and scs are set only when
  // present, so an absent colour space leaves the attribute missing rather than None, unlike the
  // ncs and scs getters.
  py::object ns = py::module_::import("types").attr("SimpleNamespace")();
  ns.attr("scolor") = color_tuple_or_zero(c.stroking_color);
  ns.attr("ncolor") = color_tuple_or_zero(c.non_stroking_color);
  if (c.ncs) ns.attr("ncs") = name_to_psliteral(*c.ncs);
  if (c.scs) ns.attr("scs") = name_to_psliteral(*c.scs);
  return ns;
}

// The children of a text line are its elements, those of a text box its lines.
template <typename Core>
std::size_t child_count(const Core& core) {
  // Chosen at compile time: a core with an elements member counts as a text line, anything else
  // must have lines, so a type with neither fails to compile.
  if constexpr (requires { core.elements; }) {
    return core.elements.size();
  } else {
    return core.lines.size();
  }
}

// Registers one text line or text box class: the box attributes come from the core component's
// bbox, len() counts children through child_count, and iteration starts a layout iterator at index
// 0 that holds the shared core itself.
template <typename T>
void def_container(py::module_& m, const char* name, const char* doc) {
  py::class_<T> cls(m, name, doc, py::dynamic_attr());
  def_box_attrs(cls, [](const T& self) { return self.core->component.bbox(); }, nullptr);
  cls.def("__len__", [](const T& self) { return child_count(*self.core); });
  cls.def("__iter__", [](const T& self) { return make_layout_iter({self.core, 0}); });
  // The docstring holds only the signature line and the separator, so Python shows a signature and
  // no description.
  cls.def(
      "get_text", [](const T& self) { return py_text(self.core->get_text()); },
      "get_text(self)\n--\n\n");
}

}  // namespace

// Each getter builds its result from the stored LTChar at every read, so the object holds no
// Python state of its own apart from its dynamic attributes.
void register_ltchar_class(py::module_& m) {
  using Self = PyLTChar;
  py::class_<Self> cls(m, "LTChar",
                       "Layout character - a single character with position and font info.",
                       py::dynamic_attr());
  // The bbox and the coordinate attributes all come from the character's component box.
  def_box_attrs(
      cls, [](const Self& self) { return self.value.component.bbox(); }, kBBoxDoc);
  cls.def_property_readonly(
         "fontname", [](const Self& self) { return py_text(self.value.fontname); }, "Font name")
      .def_property_readonly(
          "size", [](const Self& self) { return self.value.size; }, "Font size")
      .def_property_readonly(
          "adv", [](const Self& self) { return self.value.adv; }, "Character advance width")
      .def_property_readonly(
          "upright", [](const Self& self) { return self.value.upright; },
          "Whether the character is upright")
      .def_property_readonly(
          "matrix", [](const Self& self) { return py_matrix(self.value.matrix); },
          "Text rendering matrix (a, b, c, d, e, f)")
      .def_property_readonly(
          "mcid", [](const Self& self) { return py_opt_int(self.value.mcid); },
          "Marked Content ID (for tagged PDF accessibility)")
      .def_property_readonly(
          "tag", [](const Self& self) { return py_opt_text(self.value.tag); },
          "Marked Content tag (e.g., \"P\", \"Span\", \"H1\")")
      .def_property_readonly(
          "non_stroking_color",
          [](const Self& self) { return py_color_list(self.value.non_stroking_color); },
          "Non-stroking (fill) color as tuple of floats")
      .def_property_readonly(
          "stroking_color",
          [](const Self& self) { return py_color_list(self.value.stroking_color); },
          "Stroking color as tuple of floats")
      .def_property_readonly("ncs",
                             [](const Self& self) { return literal_or_none(self.value.ncs); })
      .def_property_readonly("scs",
                             [](const Self& self) { return literal_or_none(self.value.scs); })
      .def_property_readonly("graphicstate",
                             [](const Self& self) { return graphicstate(self.value); })
      .def(
          "get_text", [](const Self& self) { return py_text(self.value.text); },
          "get_text(self)\n--\n\nGet the character text")
      .def("__repr__", [](const Self& self) {
        // Only the text and the font name appear, each quoted by repr_str.
        return "LTChar(" + repr_str(self.value.text) + ", fontname=" +
               repr_str(self.value.fontname) + ")";
      });
}

// Horizontal and vertical kinds differ only in their wrapper type, so the four classes share the
// same attributes, length and iteration.
void register_text_container_classes(py::module_& m) {
  def_container<PyLTTextLineHorizontal>(m, "LTTextLineHorizontal",
                                        "Layout text line - horizontal.");
  def_container<PyLTTextLineVertical>(m, "LTTextLineVertical", "Layout text line - vertical.");
  def_container<PyLTTextBoxHorizontal>(m, "LTTextBoxHorizontal", "Layout text box - horizontal.");
  def_container<PyLTTextBoxVertical>(m, "LTTextBoxVertical", "Layout text box - vertical.");
}

void register_ltanno_class(py::module_& m) {
  // The only class in this file that Python can construct: the text, checked by arg_str, is its
  // whole state, and text and get_text each return a fresh str of it.
  py::class_<PyLTAnno>(m, "LTAnno",
                       "LTAnno(text)\n--\n\n"
                       "Python wrapper for LTAnno (virtual annotation like spaces/newlines)",
                       py::dynamic_attr())
      .def(py::init([](py::handle text) { return PyLTAnno{arg_str(text, "text")}; }),
           "__init__(self, text)\n--\n\n", py::arg("text"))
      .def_property_readonly(
          "text", [](const PyLTAnno& self) { return py_text(self.text); },
          "The text content (space, newline, etc.)")
      .def(
          "get_text", [](const PyLTAnno& self) { return py_text(self.text); },
          "get_text(self)\n--\n\n")
      .def("__repr__", [](const PyLTAnno& self) { return "LTAnno(" + repr_str(self.text) + ")"; });
}

}  // namespace veltrin::python
