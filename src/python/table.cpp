/*
 * Adds five groups of functions to the module in a fixed order: text, page, processing, table and
 * repair.
 */
#include "python/table.hpp"

#include "python/table_functions.hpp"
#include "python/whole_document.hpp"

namespace veltrin::python {

void register_table_group(py::module_& m) {
  register_text_functions(m);
  register_page_functions(m);
  register_processing_functions(m);
  register_table_functions(m);
  register_repair_function(m);
}

}  // namespace veltrin::python
