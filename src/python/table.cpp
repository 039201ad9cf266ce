#include "python/table.hpp"

#include "python/whole_document.hpp"

namespace veltrin::python {

void register_table_group(py::module_& m) {
  // extract_text, extract_text_from_path; the page, page-processing, table and repair functions
  // follow them here as they are added.
  register_text_functions(m);
}

}  // namespace veltrin::python
