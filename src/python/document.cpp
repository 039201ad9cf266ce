// PDFDocument and the document group's registration.
#include "python/document.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <unordered_map>

#include "core/api/options.hpp"
#include "core/document/catalog.hpp"
#include "core/document/labels.hpp"
#include "core/document/page.hpp"
#include "core/document/page_iterator.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/gc.hpp"
#include "python/input.hpp"
#include "python/objects.hpp"
#include "python/page.hpp"
#include "python/parsers.hpp"

namespace veltrin::python {

namespace {

// The ValueError message is the prefix followed by the core error's message, for example "Failed
// to parse PDF: " and then the parser's text.
[[noreturn]] void raise_value_error(const std::string& prefix, const PdfError& error) {
  throw py::value_error(prefix + error.message());
}

// The pointer is moved out of the Result only on success; any failure raises first.
PDFDocument::Ptr opened_or_raise(Result<PDFDocument::Ptr> opened) {
  if (!opened) raise_value_error("Failed to parse PDF: ", opened.error());
  return std::move(*opened);
}

// The members after the document pointer start out value-initialised.
PyPDFDocument make_document(PDFDocument::Ptr doc) { return PyPDFDocument{std::move(doc), {}}; }

// The caching flag is turned into the document's cache capacity by cache_capacity.
std::size_t capacity_arg(py::handle caching) {
  return cache_capacity(arg_bool(caching, "caching"));
}

// One dict per dictionary, each value converted on its own (a fresh visited set per value).
py::dict convert_dict(const PDFDict& dict, const ConvertOptions& options) {
  py::dict out;
  for (const auto& [key, value] : dict) {
    // Keys become str, and values follow the resolve and name settings in options.
    out[py::str(key)] = pdf_object_to_py(value, options);
  }
  return out;
}

}  // namespace

// The password and capacity are passed through unchanged in both branches.
PDFDocument::Ptr open_document(PdfInput input, const std::string& password,
                               std::size_t capacity) {
  // Shared input gives its bytes to the document by move; other input is handed over only as a
  // view of its bytes.
  if (input.shared) {
    return opened_or_raise(
        PDFDocument::new_from_bytes_with_cache(std::move(input.bytes), password, capacity));
  }
  // The document receives a view of the input's bytes rather than the bytes themselves.
  return opened_or_raise(PDFDocument::new_with_cache(input.bytes.view(), password, capacity));
}

PDFDocument::Ptr open_document_at_path(const std::string& path, const std::string& password,
                                       std::size_t capacity) {
  // A path with a NUL in it would name a different, shorter path to the system.
  const bool has_nul = path.find('\0') != std::string::npos;
  // O_CLOEXEC keeps the descriptor from leaking into child processes started with exec.
  const int fd = has_nul ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // The message reads EINVAL for an embedded NUL, and otherwise the errno that open set.
    throw py::value_error(std::string("Failed to open PDF: ") +
                          std::strerror(has_nul ? EINVAL : errno));
  }
  // The descriptor is closed straight after mapping, whether or not the map succeeded; a mapping
  // made from it stays usable without it.
  auto map = MemoryMap::from_fd(fd);
  ::close(fd);
  if (!map) throw py::value_error("Failed to mmap PDF: " + map.error().io_error().message());
  // The mapping is passed to the document, which parses from the mapped pages.
  return opened_or_raise(PDFDocument::new_from_mmap_with_cache(*map, password, capacity));
}

// The lambda captures the shared pointer, so the document lives as long as any copy of the lookup.
ObjectLookup document_lookup(const PDFDocument::Ptr& doc) {
  return [doc](std::uint32_t objid) -> std::shared_ptr<const PDFObject> {
    auto obj = doc->getobj_shared(objid);
    // A failed getobj becomes null, and the converter turns null into None.
    if (!obj) return nullptr;
    return std::move(*obj);
  };
}

// Names are always converted to PSLiteral objects. A lookup is attached only when references are
// resolved, because without resolve_refs the converter never calls it.
ConvertOptions document_options(py::handle py_doc, bool resolve_refs) {
  auto& self = py_doc.cast<PyPDFDocument&>();
  ConvertOptions options;
  options.name_as_psliteral = true;
  options.resolve_refs = resolve_refs;
  // py_doc is borrowed, so the converted PDFObjRef and PDFStream objects point back at this Python
  // document.
  options.py_doc = py::reinterpret_borrow<py::object>(py_doc);
  if (resolve_refs) options.lookup = document_lookup(self.inner);
  // The memo pointer is null when the document holds no memo; the converter then skips
  // memoisation.
  options.memo = self.memo.get();
  return options;
}

// The returned reference points into the Python object, so it stays valid only while value lives.
const PDFDocument::Ptr& arg_document(py::handle value, const char* param) {
  if (!py::isinstance<PyPDFDocument>(value)) raise_type_error(param, "PDFDocument", value);
  return value.cast<const PyPDFDocument&>().inner;
}

// Passing a non-document raises TypeError with the actual type's name; a decode failure raises
// ValueError starting "decode failed: ".
py::bytes decode_stream_with_py_doc(py::handle doc, const PDFStream& stream) {
  if (!py::isinstance<PyPDFDocument>(doc)) {
    throw py::type_error(std::string("doc must be a PDFDocument, not ") +
                         Py_TYPE(doc.ptr())->tp_name);
  }
  const auto& self = doc.cast<const PyPDFDocument&>();
  auto decoded = self.inner->decode_stream(stream);
  if (!decoded) raise_value_error("decode failed: ", decoded.error());
  return to_py_bytes(*decoded);
}

// The collector is shown every cached converted object and every memoised value, since any of
// these can hold the document and close a cycle.
void register_document_class(py::module_& m) {
  auto refs = [](PyPDFDocument& self, auto&& fn) {
    for (auto& [objid, value] : self.resolved_cache) fn(value);
    if (self.memo) self.memo->for_each_object(fn);
  };
  py::class_<PyPDFDocument>(
      m, "PDFDocument", gc_support<PyPDFDocument>(refs),
      "PDFDocument(data, password=\"\", caching=True)\n--\n\n"
      "PDF Document - main entry point for PDF parsing.\n\n"
      "Creates a document from PDF bytes and provides access to pages.")
      .def(py::init([](py::handle data, py::handle password, py::handle caching) {
             // The password and caching arguments are checked before the data argument is turned
             // into input.
             const std::string pw = arg_str(password, "password");
             const std::size_t capacity = capacity_arg(caching);
             return make_document(open_document(pdf_input_from_py(data), pw, capacity));
           }),
           "__init__(self, data, password=\"\", caching=True)\n--\n\n", py::arg("data"),
           py::arg("password") = "", py::arg("caching") = true)
      .def_static(
          "from_path",
          [](py::handle path, py::handle password, py::handle caching) {
            // The path is read as str first; a NUL inside it is refused later, by
            // open_document_at_path.
            const std::string p = arg_str(path, "path");
            const std::string pw = arg_str(password, "password");
            return make_document(open_document_at_path(p, pw, capacity_arg(caching)));
          },
          "from_path(path, password=\"\", caching=True)\n--\n\n"
          "Create a new PDFDocument from a file path using memory-mapped I/O.\n\n"
          "Args:\n    path: Path to PDF file\n"
          "    password: Optional password for encrypted PDFs (default: empty)\n\n"
          "Returns:\n    PDFDocument instance\n\n"
          "Raises:\n    ValueError: If the PDF cannot be parsed",
          py::arg("path"), py::arg("password") = "", py::arg("caching") = true)
      .def(
          "getobj",
          [](py::object self_obj, py::handle objid_arg) -> py::object {
            // The objid is converted and checked before the cache is consulted.
            const std::uint32_t objid = arg_u32(objid_arg, "objid");
            auto& self = self_obj.cast<PyPDFDocument&>();
            // A hit returns the same Python object as before, so repeated getobj calls with one
            // objid give identical objects.
            if (auto it = self.resolved_cache.find(objid); it != self.resolved_cache.end()) {
              return it->second;
            }
            // The shared object converts the same as a private copy, without the copy.
            auto obj = self.inner->getobj_shared(objid);
            if (!obj) raise_value_error("Failed to resolve object: ", obj.error());
            // References inside stay as PDFObjRef here, so the cached value does not depend on
            // which other objects were resolved.
            py::object converted = pdf_object_to_py(**obj, document_options(self_obj, false));
            // The object is cached only after a successful conversion; a failed lookup raises
            // above and leaves the cache unchanged.
            self.resolved_cache.insert_or_assign(objid, converted);
            return converted;
          },
          "getobj(self, objid)\n--\n\nResolve an indirect object by ID.", py::arg("objid"))
      .def_property_readonly(
          "info",
          [](py::object self_obj) {
            const auto& self = self_obj.cast<const PyPDFDocument&>();
            // The info dictionaries, unlike getobj, xrefs and catalog, have their references
            // resolved.
            const ConvertOptions options = document_options(self_obj, true);
            py::list out;
            for (const PDFDict& dict : self.inner->info()) out.append(convert_dict(dict, options));
            return out;
          },
          "Get document info dictionaries.\n\nReturns:\n    List of dictionaries containing "
          "document metadata (Producer, Creator, etc.)")
      .def_property_readonly(
          "xrefs",
          [](py::object self_obj) {
            const auto& self = self_obj.cast<const PyPDFDocument&>();
            const ConvertOptions options = document_options(self_obj, false);
            py::list out;
            // Each trailer is converted with references kept as PDFObjRef.
            for (const XRef& xref : self.inner->xrefs()) out.append(convert_dict(xref.trailer, options));
            return out;
          },
          "Get xref trailers as raw PDF objects (references preserved).")
      .def_property_readonly(
          "xref_objids",
          [](const PyPDFDocument& self) {
            py::list out;
            // The result is one inner list per xref section, in the order of that section's ids.
            for (const auto& ids : self.inner->get_xref_objids()) {
              py::list section;
              for (std::uint32_t id : ids) section.append(py::int_(id));
              out.append(std::move(section));
            }
            return out;
          },
          "Get object IDs for each xref table.")
      .def_property_readonly(
          "xref_fallbacks",
          [](const PyPDFDocument& self) {
            py::list out;
            // The flags follow the order of the xrefs property, one per trailer.
            for (const XRef& xref : self.inner->xrefs()) out.append(py::bool_(xref.is_fallback));
            return out;
          },
          "Get fallback flags for each xref table.")
      .def_property_readonly(
          "catalog",
          [](py::object self_obj) {
            const auto& self = self_obj.cast<const PyPDFDocument&>();
            return convert_dict(self.inner->catalog(), document_options(self_obj, false));
          },
          "Get document catalog dictionary.")
      .def(
          "get_pages",
          [](py::object self_obj) {
            const auto& self = self_obj.cast<const PyPDFDocument&>();
            py::list out;
            // Every page is built eagerly into the list; a failure partway discards all pages
            // gathered so far.
            PageIterator pages = self.inner->create_pages();
            for (std::size_t index = 0;; ++index) {
              auto page = pages.next();
              // An empty result from next() means the pages have run out.
              if (!page) break;
              // A page that failed raises ValueError with its 0-based index.
              if (!*page) {
                throw py::value_error("Failed to get page " + std::to_string(index) + ": " +
                                      page->error().message());
              }
              out.append(py::cast(PyPDFPage::from_core(
                  std::make_shared<const PDFPage>(std::move(**page)), self.inner, self_obj)));
            }
            return out;
          },
          "get_pages(self)\n--\n\nGet an iterator over pages in the document.\n\n"
          "Returns:\n    List of PDFPage objects")
      .def(
          "get_page",
          [](py::object self_obj, py::handle index_arg) {
            // A negative or oversized index is refused by arg_u64 before the document is asked.
            const std::uint64_t index = arg_u64(index_arg, "index");
            const auto& self = self_obj.cast<const PyPDFDocument&>();
            // The cached lookup hands back a shared page, which is passed on without a copy.
            auto page = self.inner->get_page_cached(static_cast<std::size_t>(index));
            if (!page) {
              throw py::value_error("Failed to get page " + std::to_string(index) + ": " +
                                    page.error().message());
            }
            return PyPDFPage::from_core(std::move(*page), self.inner, self_obj);
          },
          "get_page(self, index)\n--\n\nGet a single page by index.", py::arg("index"))
      .def(
          "page_count", [](const PyPDFDocument& self) { return self.inner->page_count(); },
          "page_count(self)\n--\n\nGet the total number of pages in the document.")
      .def(
          "page_mediaboxes",
          [](const PyPDFDocument& self) {
            auto boxes = self.inner->page_mediaboxes();
            if (!boxes) raise_value_error("Failed to get mediaboxes: ", boxes.error());
            py::list out;
            // Each box becomes a tuple in the order x0, y0, x1, y1.
            for (const Rect& b : *boxes) out.append(py::make_tuple(b.x0, b.y0, b.x1, b.y1));
            return out;
          },
          "page_mediaboxes(self)\n--\n\nGet mediaboxes for all pages in the document.")
      .def(
          "get_page_labels",
          [](const PyPDFDocument& self) {
            auto labels = self.inner->get_page_labels();
            if (!labels) raise_value_error("Failed to get page labels: ", labels.error());
            // Labels run to the declared /Count; every page is an object of its own, so a count
            // beyond the number of objects in the file is not believed when collecting them all.
            std::uint64_t left = self.inner->get_objids().size();
            py::list out;
            // The post-decrement lets the loop run at most left times; a file with 12 objects that
            // declares /Count 1000 yields at most 12 labels.
            while (left-- > 0) {
              auto label = labels->next();
              // An empty next() ends the list early when the labels run out first.
              if (!label) break;
              out.append(py::str(*label));
            }
            return out;
          },
          "get_page_labels(self)\n--\n\nGet page labels for the document (as a list).");
}

// Classes are registered before the functions and constants, which come last.
void register_document_group(py::module_& m) {
  // Classes, in their published order.
  register_resource_manager_class(m);
  register_literal_class(m);
  register_keyword_class(m);
  register_base_parser_class(m);
  register_stack_parser_class(m);
  register_pdf_parser_class(m);
  // PDFDocument is registered after the parser classes and before the stream and page classes.
  register_document_class(m);
  register_stream_class(m);
  register_page_class(m);
  register_number_tree_class(m);
  // Functions, then constants.
  register_object_functions(m);
  register_decode_text(m);
  register_isnumber(m);
  register_document_constants(m);
}

}  // namespace veltrin::python
