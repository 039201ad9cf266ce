/*
 * Exposes a core table stream to Python as a blocking iterator.
 * extract_tables_stream_from_document reads every argument with the interpreter lock held, asks
 * the core for a stream and hands it to Python inside a PyTableStream. Each __next__ takes the
 * stream out under the mutex, waits for the next page with the lock released, puts the stream
 * back, and only then turns the result into (page_index, tables) or raises.
 */
#include "python/stream.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/api/options.hpp"
#include "core/api/table_stream.hpp"
#include "python/args.hpp"
#include "python/async_stream.hpp"
#include "python/document.hpp"
#include "python/params.hpp"
#include "python/table_functions.hpp"
#include "python/table_settings.hpp"

namespace veltrin::python {

namespace {

// The core stream is taken out while a call waits on it, so that nothing else can reach it
// then; the borrow keeps a second call out meanwhile.
struct PyTableStream {
  explicit PyTableStream(TableStream s) : stream(std::move(s)) {}

  std::mutex mutex;
  std::optional<TableStream> stream;  // guarded by mutex; missing for good once closed
  BorrowState borrow;
};

std::optional<TableStream> take_stream(PyTableStream& self) {
  const std::lock_guard<std::mutex> lock(self.mutex);
  std::optional<TableStream> stream = std::move(self.stream);
  // Moving out of an optional leaves it holding a moved-from stream, so this reset is what makes
  // the slot read as empty to any other taker.
  self.stream.reset();
  return stream;
}

py::object next_tables(PyTableStream& self) {
  BorrowState::Exclusive guard(self.borrow);
  std::optional<TableStream> stream = take_stream(self);
  if (!stream) throw py::value_error("table stream closed");
  // Declared before the released block so that the result outlives it; optional because it is only
  // filled inside that block.
  std::optional<Result<PageTables>> item;
  {
    py::gil_scoped_release release;
    item = stream->next();
  }
  {
    const std::lock_guard<std::mutex> lock(self.mutex);
    // The stream goes back before the result is looked at, so the end of the stream, a failed page
    // and a good page all leave it in place for the next call.
    self.stream = std::move(stream);
  }
  // An empty result from the core means no pages are left, and Python's iteration ends.
  if (!item) throw py::stop_iteration();
  if (!*item) throw py::value_error("Failed to extract tables: " + item->error().message());
  return py::make_tuple((**item).page_index, tables_to_py((**item).tables));
}

py::object extract_tables_stream_from_document(py::handle doc, py::handle geometries,
                                               py::handle table_settings, py::handle laparams,
                                               py::handle page_numbers, py::handle maxpages,
                                               py::handle caching) {
  PDFDocument::Ptr document = arg_document(doc);
  const LAParamsArg params(laparams);
  ExtractOptions options;
  options.page_numbers = arg_page_numbers(page_numbers);
  options.maxpages = static_cast<std::size_t>(arg_u64(maxpages, "maxpages"));
  options.caching = arg_bool(caching, "caching");
  const table::TableSettings settings = parse_table_settings(table_settings);
  std::vector<table::PageGeometry> geoms = parse_page_geometries(geometries);
  options.laparams = params.to_core();
  Result<TableStream> stream = extract_tables_stream_from_doc_with_geometries(
      std::move(document), options, settings, std::move(geoms));
  if (!stream) throw py::value_error("Failed to extract tables: " + stream.error().message());
  // The unique_ptr hands ownership of the wrapper to the returned Python object, which pybind11
  // can build only once the class is registered.
  return py::cast(std::make_unique<PyTableStream>(std::move(*stream)));
}

void register_table_stream(py::module_& m) {
  py::class_<PyTableStream>(m, "PyTableStream",
                            "The tables of a document page by page, as (page_index, tables) "
                            "in page order.")
      .def(
          "__iter__", [](py::object self) { return self; }, "__iter__(self)\n--\n\n")
      .def("__next__", &next_tables, "__next__(self)\n--\n\n");
}

}  // namespace

void register_stream_group(py::module_& m) {
  register_async_functions(m);
  register_table_stream(m);
  m.def("extract_tables_stream_from_document", &extract_tables_stream_from_document,
        "extract_tables_stream_from_document(doc, geometries, table_settings=None, "
        "laparams=None, page_numbers=None, maxpages=0, caching=True)\n--\n\n"
        "Extract tables as a blocking stream from an existing PDFDocument.",
        py::arg("doc"), py::arg("geometries"), py::arg("table_settings") = py::none(),
        py::arg("laparams") = py::none(), py::arg("page_numbers") = py::none(),
        py::arg("maxpages") = 0, py::arg("caching") = true);
}

}  // namespace veltrin::python
