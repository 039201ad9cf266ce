/*
 * Publishes the layout group: each call adds its classes to the module, so they appear in the
 * order the calls stand here.
 */
#include "python/layout.hpp"

#include "python/converters.hpp"
#include "python/layout_classes.hpp"

namespace veltrin::python {

void register_layout_group(py::module_& m) {
  register_ltpage_class(m);
  register_ltchar_class(m);
  register_text_container_classes(m);
  register_ltimage_class(m);
  register_ltfigure_class(m);
  register_path_classes(m);
  register_ltanno_class(m);
  register_converter_classes(m);
}

}  // namespace veltrin::python
