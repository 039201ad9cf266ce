#include "python/table.hpp"

#include "python/whole_document.hpp"

namespace veltrin::python {

void register_table_group(py::module_& m) {
  register_text_functions(m);
  register_page_functions(m);
  register_processing_functions(m);
  // The table functions stand here, between process_pages and repair_pdf.
  register_repair_function(m);
}

}  // namespace veltrin::python
