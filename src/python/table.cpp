#include "python/table.hpp"

#include "python/table_functions.hpp"
#include "python/whole_document.hpp"

namespace veltrin::python {

void register_table_group(py::module_& m) {
  // extract_text, extract_text_from_path; the page and page-processing functions follow them
  // here as they are added, then the table functions, and repair_pdf comes last.
  register_text_functions(m);
  register_table_functions(m);
}

}  // namespace veltrin::python
