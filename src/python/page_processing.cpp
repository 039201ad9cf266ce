// Layout of pages that Python already holds: one PDFPage through the interpreter, every page of
// an opened PDFDocument; and the byte-level repair of page boxes.
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/api/options.hpp"
#include "core/api/page_stream.hpp"
#include "core/api/process_page.hpp"
#include "core/document/repair.hpp"
#include "core/layout/arena.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/document.hpp"
#include "python/input.hpp"
#include "python/layout_items.hpp"
#include "python/page.hpp"
#include "python/params.hpp"
#include "python/whole_document.hpp"


namespace veltrin::python {

namespace {

// The page as the interpreter gets it: what the Python page holds, its resources and content
// streams, but none of its other attributes and no annotations.
PDFPage page_to_interpret(const PyPDFPage& py_page) {
  // Each field is copied one by one, and user_unit is set to 1.0 rather than taken from the Python
  // page. Resources come from the page's core object, and content streams come through
  // core_contents().
  PDFPage page;
  page.pageid = py_page.pageid;
  page.label = py_page.label;
  page.mediabox = py_page.mediabox;
  page.cropbox = py_page.cropbox;
  page.bleedbox = py_page.bleedbox;
  page.trimbox = py_page.trimbox;
  page.artbox = py_page.artbox;
  page.rotate = py_page.rotate;
  page.resources = py_page.core->resources;
  page.contents = py_page.core_contents();
  page.user_unit = 1.0;
  return page;
}

// The page's object number as the layout page's id.
std::int32_t layout_page_id(std::uint32_t pageid) {
  // Clamping keeps the cast from wrapping. An object number of 3,000,000,000 is above
  // 2,147,483,647 and becomes 2,147,483,647, so all ids above the limit share that one value.
  // Smaller ids pass through unchanged.
  constexpr std::uint32_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(pageid > kMax ? kMax : pageid);
}

}  // namespace

void register_processing_functions(py::module_& m) {
  m.def(
      "process_page",
      [](py::handle doc_arg, py::handle page_arg, py::handle laparams_arg) {
        // The argument checks, the LAParams conversion and the page copy all touch Python objects,
        // so they run before the GIL is released. A TypeError or ValueError from them is raised
        // before any page processing starts.
        const PDFDocument::Ptr& doc = arg_document(doc_arg);
        if (!py::isinstance<PyPDFPage>(page_arg)) raise_type_error("page", "PDFPage", page_arg);
        const PyPDFPage& py_page = page_arg.cast<const PyPDFPage&>();
        const std::optional<LAParams> laparams = LAParamsArg(laparams_arg).to_core();
        PDFPage page = page_to_interpret(py_page);
        // The result is held in an optional so it can outlive the block that runs without the GIL.
        // Converting it with ltpage_to_py needs the GIL again, so that happens only after the
        // block ends.
        std::optional<LTPage> result;
        {
          py::gil_scoped_release release;
          // A fresh caching resource manager and a fresh arena are made for each call, so no two
          // calls share them.
          PDFResourceManager rsrcmgr = PDFResourceManager::with_caching(true);
          PageArena arena;
          PDFPageAggregator aggregator(laparams, layout_page_id(page.pageid), arena);
          result.emplace(process_page_taking_result(page, aggregator, rsrcmgr, doc));
        }
        return py::cast(ltpage_to_py(std::move(*result)));
      },
      "process_page(doc, page, laparams=None)\n--\n\n"
      "Process a PDF page and return its layout.\n\n"
      "Args:\n"
      "    doc: PDFDocument instance\n"
      "    page: PDFPage to process\n"
      "    laparams: Layout analysis parameters\n\n"
      "Returns:\n"
      "    LTPage with layout analysis results",
      py::arg("doc"), py::arg("page"), py::arg("laparams") = py::none());
  m.def(
      "process_pages",
      [](py::handle doc_arg, py::handle laparams_arg) {
        const PDFDocument::Ptr& doc = arg_document(doc_arg);
        // Every option is set explicitly: an empty password, no page selection, maxpages 0 and
        // caching on.
        ExtractOptions options;
        options.laparams = LAParamsArg(laparams_arg).to_core();
        options.password = "";
        options.page_numbers = std::nullopt;
        options.maxpages = 0;
        options.caching = true;
        std::optional<Result<std::vector<LTPage>>> pages;
        {
          py::gil_scoped_release release;
          pages = extract_pages_with_document(doc, options);
        }
        // If the extraction fails as a whole, the call raises a single ValueError carrying the
        // core message, and no pages are returned.
        if (!*pages) throw py::value_error("Failed to process pages: " + pages->error().message());
        return pages_to_py(std::move(**pages));
      },
      "process_pages(doc, laparams=None)\n--\n\n"
      "Process all PDF pages and return their layouts.\n\n"
      "Args:\n"
      "    doc: PDFDocument instance\n"
      "    laparams: Layout analysis parameters\n"
      "Returns:\n"
      "    List of LTPage objects",
      py::arg("doc"), py::arg("laparams") = py::none());
}

void register_repair_function(py::module_& m) {
  m.def(
      "repair_pdf",
      [](py::handle data) {
        const Bytes bytes = read_bytes_and_path(data).bytes;
        std::optional<Result<Bytes>> repaired;
        {
          py::gil_scoped_release release;
          repaired = repair_bytes(bytes);
        }
        if (!*repaired) throw py::value_error("repair failed: " + repaired->error().message());
        return to_py_bytes(**repaired);
      },
      "repair_pdf(data)\n--\n\nRepair a PDF and return the repaired bytes.", py::arg("data"));
}

}  // namespace veltrin::python
