// The table functions: tables of every page of an open document, of one page, and of a page
// given as Python dictionaries. A table comes back as rows of cells, each a str or None.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "core/layout/table/table.hpp"

namespace veltrin::python {

namespace py = pybind11;

// A page's tables as nested lists: tables, rows, cells (str or None).
py::list tables_to_py(const std::vector<table::TableText>& tables);

// extract_tables_from_document, _extract_tables_core and _extract_tables_from_page_objects, in
// that order.
void register_table_functions(py::module_& m);

}  // namespace veltrin::python
