/*
 * Binds the three table-extraction functions to the module and provides the nested-list conversion
 * that the table stream also uses. The two document functions read every argument with the
 * interpreter lock held and run the core extraction with the lock released. A failure comes back
 * as ValueError "Failed to extract tables: ...". The page-objects function keeps the lock
 * throughout. Every result goes through tables_to_py, so all three return the same shape.
 */
#include "python/table_functions.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "core/api/extract_tables.hpp"
#include "core/api/options.hpp"
#include "core/layout/arena.hpp"
#include "core/layout/table/finder.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/document.hpp"
#include "python/page_objects.hpp"
#include "python/params.hpp"
#include "python/table_settings.hpp"

namespace veltrin::python {

namespace {

// What the table functions hand the core besides the document: no page selection, no limit,
// caching on and no password (the document is open already).
ExtractOptions table_options(const LAParamsArg& laparams) {
  ExtractOptions options;
  options.laparams = laparams.to_core();
  return options;
}

// Marked noreturn so that callers can go straight on to the success path after the check, with no
// else.
[[noreturn]] void raise_table_error(const PdfError& error) {
  throw py::value_error("Failed to extract tables: " + error.message());
}

py::list extract_tables_from_document(py::handle doc, py::handle geometries,
                                      py::handle table_settings, py::handle laparams) {
  // Every Python argument is read before the lock is released, the document first, so any argument
  // error surfaces in this order.
  PDFDocument::Ptr document = arg_document(doc);
  const LAParamsArg params(laparams);
  const table::TableSettings settings = parse_table_settings(table_settings);
  const ExtractOptions options = table_options(params);
  const std::vector<table::PageGeometry> geoms = parse_page_geometries(geometries);
  std::optional<Result<std::vector<std::vector<table::TableText>>>> pages;
  {
    // Only core values cross into this block: the document pointer, the options, the settings and
    // the geometries.
    py::gil_scoped_release release;
    pages = extract_tables_with_document_geometries(document, options, settings, geoms);
  }
  if (!*pages) raise_table_error(pages->error());
  // Holds one entry per page result, in the order the core returns them; the list is sized first
  // and filled by index.
  py::list out(static_cast<Py_ssize_t>((*pages)->size()));
  for (std::size_t i = 0; i < (*pages)->size(); ++i) {
    out[i] = tables_to_py((**pages)[i]);
  }
  return out;
}

py::list extract_tables_core(py::handle doc, py::handle page_index, py::handle page_bbox,
                             py::handle mediabox, py::handle initial_doctop,
                             py::handle table_settings, py::handle laparams,
                             py::handle force_crop) {
  PDFDocument::Ptr document = arg_document(doc);
  const auto index = static_cast<std::size_t>(arg_u64(page_index, "page_index"));
  const auto bbox = arg_float_tuple<4>(page_bbox, "page_bbox");
  const auto media = arg_float_tuple<4>(mediabox, "mediabox");
  const double doctop = arg_double(initial_doctop, "initial_doctop");
  const LAParamsArg params(laparams);
  const bool crop = arg_bool(force_crop, "force_crop");
  const table::TableSettings settings = parse_table_settings(table_settings);
  const ExtractOptions options = table_options(params);
  const table::PageGeometry geometry = make_page_geometry(bbox, media, doctop, crop);
  std::optional<Result<std::vector<table::TableText>>> tables;
  {
    py::gil_scoped_release release;
    tables = extract_tables_for_page_indexed(document, index, geometry, options, settings);
  }
  if (!*tables) raise_table_error(tables->error());
  return tables_to_py(**tables);
}

// Entirely with the interpreter lock held: the page's objects are Python's until the finder has
// its own records, and the finder's work on one page is short.
py::list extract_tables_from_page_objects(py::handle objects, py::handle page_bbox,
                                          py::handle mediabox, py::handle initial_doctop,
                                          py::handle table_settings, py::handle force_crop) {
  const double doctop = arg_double(initial_doctop, "initial_doctop");
  const bool crop = arg_bool(force_crop, "force_crop");
  const table::TableSettings settings = parse_table_settings(table_settings);
  const auto bbox = parse_bbox(page_bbox, "page_bbox");
  const auto media = parse_bbox(mediabox, "mediabox");
  // The arena must outlive extract_tables_from_objects, which gets it together with the records
  // read into it. The tables come back as strings and are converted before the arena goes out of
  // scope.
  PageArena arena;
  PageObjects page = read_page_objects(objects, doctop, arena);
  // The chars and edges are moved into the finder; page is not touched after this.
  const std::vector<table::TableText> tables =
      table::extract_tables_from_objects(std::move(page.chars), std::move(page.edges),
                                         make_page_geometry(bbox, media, doctop, crop), settings, arena);
  return tables_to_py(tables);
}

}  // namespace

// Walks tables, then rows, then cells, building each list at its final size and filling it by
// index. A present cell becomes a str through lenient_utf8 and an absent one becomes None. For
// example, the row {"a", empty} gives ["a", None].
py::list tables_to_py(const std::vector<table::TableText>& tables) {
  py::list out(static_cast<Py_ssize_t>(tables.size()));
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const table::TableText& rows = tables[t];
    py::list py_rows(static_cast<Py_ssize_t>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      py::list cells(static_cast<Py_ssize_t>(rows[r].size()));
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const std::optional<std::string>& cell = rows[r][c];
        if (cell) cells[c] = lenient_utf8(*cell);
        else cells[c] = py::none();
      }
      py_rows[r] = std::move(cells);
    }
    out[t] = std::move(py_rows);
  }
  return out;
}

// The names are added in this order; the leading underscore marks the two per-page helpers as
// private by Python convention.
void register_table_functions(py::module_& m) {
  m.def("extract_tables_from_document", &extract_tables_from_document,
        "extract_tables_from_document(doc, geometries, table_settings=None, laparams=None)\n--\n\n"
        "Extract tables from a document using per-page geometry.",
        py::arg("doc"), py::arg("geometries"), py::arg("table_settings") = py::none(),
        py::arg("laparams") = py::none());
  m.def("_extract_tables_core", &extract_tables_core,
        "_extract_tables_core(doc, page_index, page_bbox, mediabox, initial_doctop=0.0, "
        "table_settings=None, laparams=None, force_crop=False)\n--\n\n"
        "Extract the tables of one page of a document with the core table extraction.",
        py::arg("doc"), py::arg("page_index"), py::arg("page_bbox"), py::arg("mediabox"),
        py::arg("initial_doctop") = 0.0, py::arg("table_settings") = py::none(),
        py::arg("laparams") = py::none(), py::arg("force_crop") = false);
  m.def("_extract_tables_from_page_objects", &extract_tables_from_page_objects,
        "_extract_tables_from_page_objects(objects, page_bbox, mediabox, initial_doctop=0.0, "
        "table_settings=None, force_crop=False)\n--\n\n"
        "Extract tables from page objects.",
        py::arg("objects"), py::arg("page_bbox"), py::arg("mediabox"),
        py::arg("initial_doctop") = 0.0, py::arg("table_settings") = py::none(),
        py::arg("force_crop") = false);
}

}  // namespace veltrin::python
