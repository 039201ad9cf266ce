#include "python/whole_document.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/api/extract_images.hpp"
#include "core/api/extract_text.hpp"
#include "core/api/options.hpp"
#include "core/api/page_stream.hpp"
#include "python/args.hpp"
#include "python/document.hpp"
#include "python/input.hpp"
#include "python/layout_items.hpp"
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

struct OpenedDocument {
  PDFDocument::Ptr doc;
  ExtractOptions options;
};

// The bytes family refuses a bad boxes_flow before it looks at the data.
OpenedDocument open_from_data(py::handle data, const ExtractArgs& args) {
  ExtractOptions options = args.options();
  PdfInput input = pdf_input_from_py(data);
  PDFDocument::Ptr doc =
      open_document(std::move(input), options.password, cache_capacity(options.caching));
  return {std::move(doc), std::move(options)};
}

// The path family refuses it only once the document is open.
OpenedDocument open_from_path(py::handle path, const ExtractArgs& args) {
  const std::string file = arg_str(path, "path");
  PDFDocument::Ptr doc = open_document_at_path(file, args.password, cache_capacity(args.caching));
  return {std::move(doc), args.options()};
}

// Runs the core call on the opened document with the lock released. The document is let go
// before the lock is taken again: a large one takes a while to free.
template <typename Call>
auto run_released(OpenedDocument opened, Call call) {
  std::optional<decltype(call(opened.doc, opened.options))> result;
  {
    py::gil_scoped_release release;
    result.emplace(call(opened.doc, opened.options));
    opened.doc.reset();
  }
  return std::move(*result);
}

py::str text_of(OpenedDocument opened) {
  Result<std::string> text = run_released(std::move(opened), extract_text_with_document);
  if (!text) throw py::value_error("Failed to extract text: " + text.error().message());
  return py::str(*text);
}

py::list pages_of(OpenedDocument opened) {
  Result<std::vector<LTPage>> pages = run_released(std::move(opened), extract_pages_with_document);
  if (!pages) throw py::value_error("Failed to extract pages: " + pages.error().message());
  return pages_to_py(std::move(*pages));
}

// The signature's tail shared by every function here, up to the end of the signature line.
constexpr const char* kOptionParams =
    "password=\"\", page_numbers=None, maxpages=0, caching=True, laparams=None)\n--\n\n";

std::string doc_of(const char* head, const char* text) {
  return std::string(head) + kOptionParams + text;
}

// Registers one function of the family: `open` turns (data or path, args) into an opened
// document, `finish` the opened document into the result.
template <typename Open, typename Finish>
void def_document_function(py::module_& m, const char* name, const char* first,
                           const std::string& doc, Open open, Finish finish) {
  m.def(
      name,
      [open, finish](py::handle source, py::handle password, py::handle page_numbers,
                     py::handle maxpages, py::handle caching, py::handle laparams) {
        const ExtractArgs args(password, page_numbers, maxpages, caching, laparams);
        return finish(open(source, args));
      },
      doc.c_str(), py::arg(first), py::arg("password") = "", py::arg("page_numbers") = py::none(),
      py::arg("maxpages") = 0, py::arg("caching") = true, py::arg("laparams") = py::none());
}

// The image-exporting pair: (source, output_dir, the shared options), images written to
// output_dir while the pages are made.
template <typename Open>
void def_images_function(py::module_& m, const char* name, const char* first,
                         const std::string& doc, Open open) {
  m.def(
      name,
      [open](py::handle source, py::handle output_dir, py::handle password,
             py::handle page_numbers, py::handle maxpages, py::handle caching,
             py::handle laparams) {
        const std::filesystem::path outdir = arg_str(output_dir, "output_dir");
        const ExtractArgs args(password, page_numbers, maxpages, caching, laparams);
        Result<std::vector<LTPage>> pages =
            run_released(open(source, args), [&](const PDFDocument::Ptr& doc,
                                                 const ExtractOptions& options) {
              return extract_pages_with_images_with_document(doc, options, outdir);
            });
        if (!pages) throw py::value_error("Failed to extract pages: " + pages.error().message());
        return pages_to_py(std::move(*pages));
      },
      doc.c_str(), py::arg(first), py::arg("output_dir"), py::arg("password") = "",
      py::arg("page_numbers") = py::none(), py::arg("maxpages") = 0, py::arg("caching") = true,
      py::arg("laparams") = py::none());
}

}  // namespace

py::list pages_to_py(std::vector<LTPage> pages) {
  py::list out(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    out[i] = py::cast(ltpage_to_py(std::move(pages[i])));
  }
  return out;
}

void register_text_functions(py::module_& m) {
  def_document_function(m, "extract_text", "data",
                        doc_of("extract_text(data, ", "Extract text from PDF bytes."),
                        open_from_data, text_of);
  def_document_function(
      m, "extract_text_from_path", "path",
      doc_of("extract_text_from_path(path, ",
             "Extract text from a PDF file path using memory-mapped I/O."),
      open_from_path, text_of);
}

void register_page_functions(py::module_& m) {
  def_document_function(m, "extract_pages", "data",
                        doc_of("extract_pages(data, ", "Extract pages (layout) from PDF bytes."),
                        open_from_data, pages_of);
  def_document_function(
      m, "extract_pages_from_path", "path",
      doc_of("extract_pages_from_path(path, ",
             "Extract pages (layout) from a PDF file path using memory-mapped I/O."),
      open_from_path, pages_of);
  def_images_function(m, "extract_pages_with_images", "data",
                      doc_of("extract_pages_with_images(data, output_dir, ",
                             "Extract pages (layout) from PDF bytes while exporting images."),
                      open_from_data);
  def_images_function(
      m, "extract_pages_with_images_from_path", "path",
      doc_of("extract_pages_with_images_from_path(path, output_dir, ",
             "Extract pages (layout) from a PDF file path while exporting images."),
      open_from_path);
}

}  // namespace veltrin::python
