#include "python/whole_document.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/api/extract_text.hpp"
#include "core/api/options.hpp"
#include "python/args.hpp"
#include "python/document.hpp"
#include "python/input.hpp"
#include "python/params.hpp"

namespace veltrin::python {

namespace {

// The arguments every whole-document function shares, converted when the call starts, in
// parameter order. The layout parameters are only checked for kind here: each function turns
// them into core parameters (and refuses a bad boxes_flow) at its own point.
struct ExtractArgs {
  ExtractArgs(py::handle password_arg, py::handle page_numbers_arg, py::handle maxpages_arg,
              py::handle caching_arg, py::handle laparams_arg)
      : password(arg_str(password_arg, "password")),
        page_numbers(arg_page_numbers(page_numbers_arg)),
        maxpages(static_cast<std::size_t>(arg_u64(maxpages_arg, "maxpages"))),
        caching(arg_bool(caching_arg, "caching")),
        laparams(laparams_arg) {}

  ExtractOptions options() const {
    ExtractOptions out;
    out.laparams = laparams.to_core();
    out.password = password;
    out.page_numbers = page_numbers;
    out.maxpages = maxpages;
    out.caching = caching;
    return out;
  }

  std::string password;
  std::optional<std::vector<std::size_t>> page_numbers;
  std::size_t maxpages;
  bool caching;
  LAParamsArg laparams;
};

// The text of the opened document. The document is let go before the lock is taken again: a
// large one takes a while to free.
py::str text_of(PDFDocument::Ptr doc, const ExtractOptions& options) {
  std::optional<Result<std::string>> text;
  {
    py::gil_scoped_release release;
    text = extract_text_with_document(doc, options);
    doc.reset();
  }
  if (!*text) throw py::value_error("Failed to extract text: " + text->error().message());
  return py::str(**text);
}

}  // namespace

void register_text_functions(py::module_& m) {
  m.def(
      "extract_text",
      [](py::handle data, py::handle password, py::handle page_numbers, py::handle maxpages,
         py::handle caching, py::handle laparams) {
        const ExtractArgs args(password, page_numbers, maxpages, caching, laparams);
        // A refused boxes_flow is reported before the data is looked at.
        const ExtractOptions options = args.options();
        PdfInput input = pdf_input_from_py(data);
        PDFDocument::Ptr doc =
            open_document(std::move(input), options.password, cache_capacity(options.caching));
        return text_of(std::move(doc), options);
      },
      "extract_text(data, password=\"\", page_numbers=None, maxpages=0, caching=True, "
      "laparams=None)\n--\n\nExtract text from PDF bytes.",
      py::arg("data"), py::arg("password") = "", py::arg("page_numbers") = py::none(),
      py::arg("maxpages") = 0, py::arg("caching") = true, py::arg("laparams") = py::none());
  m.def(
      "extract_text_from_path",
      [](py::handle path, py::handle password, py::handle page_numbers, py::handle maxpages,
         py::handle caching, py::handle laparams) {
        const std::string file = arg_str(path, "path");
        const ExtractArgs args(password, page_numbers, maxpages, caching, laparams);
        PDFDocument::Ptr doc =
            open_document_at_path(file, args.password, cache_capacity(args.caching));
        // Here the layout parameters are refused only once the document is open.
        return text_of(std::move(doc), args.options());
      },
      "extract_text_from_path(path, password=\"\", page_numbers=None, maxpages=0, caching=True, "
      "laparams=None)\n--\n\nExtract text from a PDF file path using memory-mapped I/O.",
      py::arg("path"), py::arg("password") = "", py::arg("page_numbers") = py::none(),
      py::arg("maxpages") = 0, py::arg("caching") = true, py::arg("laparams") = py::none());
}

}  // namespace veltrin::python
