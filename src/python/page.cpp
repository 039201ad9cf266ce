/*
 * Exposes core pages and a font-id resource manager to Python. PDFPage::from_core copies a page's
 * plain facts (id, boxes, rotation, label) once, while the attrs, annots and resources
 * dictionaries are converted on first access and stored in the page's own slots, which are also
 * the objects handed to gc_support. All conversions take their settings from page_options, which
 * borrows the memo of the Python document when the page holds one. PDFResourceManager wraps the
 * core manager and takes an exclusive borrow for each get_font call.
 */
#include "python/page.hpp"

#include <optional>

#include "core/document/page.hpp"
#include "core/document/page_iterator.hpp"
#include "core/interp/resource_manager.hpp"
#include "core/utils/numfmt.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/document.hpp"
#include "python/gc.hpp"

namespace veltrin::python {

namespace {

// The borrow state lets get_font take exclusive use of the inner manager, which it calls through a
// mutable reference.
struct PyPDFResourceManager {
  PDFResourceManager inner;
  BorrowState borrow;
};

// The object number of a spec's `objid` attribute, when it has a usable nonzero one.
std::optional<std::uint64_t> spec_objid(py::handle spec) {
  // A missing attribute or a property that raises is cleared and read as no id, never passed up to
  // the caller.
  PyObject* attr = PyObject_GetAttrString(spec.ptr(), "objid");
  if (attr == nullptr) {
    PyErr_Clear();
    return std::nullopt;
  }
  // Stealing the new reference releases it on every return path below.
  py::object value = py::reinterpret_steal<py::object>(attr);
  // Only an int gives an id; a float, str or other object gives none.
  if (!PyLong_Check(attr)) return std::nullopt;
  const unsigned long long id = PyLong_AsUnsignedLongLong(attr);
  // A negative or too large int makes the conversion raise; the error is cleared and read as no
  // id.
  if (PyErr_Occurred()) {
    PyErr_Clear();
    return std::nullopt;
  }
  // Zero counts as absent, the same rule get_font applies to its explicit argument.
  if (id == 0) return std::nullopt;
  return id;
}

}  // namespace

void register_resource_manager_class(py::module_& m) {
  py::class_<PyPDFResourceManager>(m, "PDFResourceManager",
                                   "PDFResourceManager(caching=True)\n--\n\n"
                                   "PDF resource manager: hands out font ids.")
      .def(py::init([](py::handle caching) {
             return PyPDFResourceManager{
                 PDFResourceManager::with_caching(arg_bool(caching, "caching")), {}};
           }),
           "__init__(self, caching=True)\n--\n\n", py::arg("caching") = true)
      .def_property_readonly(
          "caching", [](const PyPDFResourceManager& self) { return self.inner.caching(); },
          "Whether font ids are reused per object.")
      .def(
          "get_font",
          [](PyPDFResourceManager& self, py::handle objid, py::handle spec) {
            // Held for the whole call, so the inner manager is borrowed exclusively while the font
            // id is looked up.
            BorrowState::Exclusive guard(self.borrow);
            std::optional<std::uint64_t> id;
            // The explicit objid wins when it is not None and nonzero; otherwise the spec's objid
            // is tried; with neither, the core gets no id. Example: get_font(0, spec with objid 7)
            // asks for object 7.
            if (!objid.is_none()) {
              const std::uint64_t given = arg_u64(objid, "objid");
              if (given != 0) id = given;
            }
            if (!id) id = spec_objid(spec);
            return self.inner.get_font(id);
          },
          "get_font(self, objid, spec)\n--\n\nThe font id for a font object.", py::arg("objid"),
          py::arg("spec"));
}

// Every field is read from core before core is moved into the page; reading core-> after that move
// would go through an empty pointer.
PyPDFPage PyPDFPage::from_core(std::shared_ptr<const PDFPage> core, PDFDocument::Ptr doc,
                               py::object py_doc) {
  PyPDFPage page;
  page.pageid = core->pageid;
  page.mediabox = core->mediabox;
  page.cropbox = core->cropbox;
  page.bleedbox = core->bleedbox;
  page.trimbox = core->trimbox;
  page.artbox = core->artbox;
  page.rotate = core->rotate;
  page.label = core->label;
  page.core = std::move(core);
  page.doc = std::move(doc);
  page.py_doc = std::move(py_doc);
  return page;
}

// Fetched from the core page and document on each call; nothing is cached here.
std::vector<Bytes> PyPDFPage::core_contents() const { return PDFPage::get_contents(*core, *doc); }

namespace {

// An absent box becomes None, a present one an (x0, y0, x1, y1) tuple.
py::object box_to_py(const std::optional<Rect>& box) {
  if (!box) return py::none();
  return py::make_tuple(box->x0, box->y0, box->x1, box->y1);
}

// Names come out as plain values, not PSLiteral; resolve_refs adds a document lookup, and
// hand_on_document passes the Python document on to the converted objects.
ConvertOptions page_options(const PyPDFPage& page, bool resolve_refs, bool hand_on_document) {
  ConvertOptions options;
  options.name_as_psliteral = false;
  options.resolve_refs = resolve_refs;
  if (hand_on_document) options.py_doc = page.py_doc;
  if (resolve_refs) options.lookup = document_lookup(page.doc);
  // The page's document keeps the memo alive while the page holds the document.
  if (page.py_doc && py::isinstance<PyPDFDocument>(page.py_doc)) {
    options.memo = page.py_doc.cast<PyPDFDocument&>().memo.get();
  }
  return options;
}

// Built once and kept; a failed build gives a fresh empty dict that is not kept, so the next
// access tries again.
py::object cached_dict(py::object& slot, const PDFDict& source, const ConvertOptions& options) {
  // An empty slot tests false, so once filled every access returns the same dict object.
  if (slot) return slot;
  py::dict out;
  try {
    for (const auto& [key, value] : source) out[py::str(key)] = pdf_object_to_py(value, options);
  } catch (const std::exception&) {  // a failed conversion is dropped and tried again later
    return py::dict();
  }
  // Stored only after every entry converted, so a half-built dict is never kept.
  slot = out;
  return out;
}

py::object annots_list(PyPDFPage& page) {
  if (page.annots_list) return page.annots_list;
  py::list out;
  if (page.core->annots) {
    // The entry is copied, and an indirect reference is resolved once; if the lookup gives
    // nothing, the value stays a reference, fails the array test, and an empty list is kept.
    PDFObject value = *page.core->annots;
    if (const PDFObjRef* ref = value.ref_if()) {
      if (auto resolved = page.doc->getobj(ref->objid)) value = std::move(*resolved);
    }
    if (const PDFArray* items = value.array_if()) {
      const ConvertOptions options = page_options(page, true, false);
      try {
        for (const PDFObject& item : *items) {
          py::object converted = pdf_object_to_py(item, options);
          // Items that convert to None are left out, so the list can be shorter than the array.
          if (!converted.is_none()) out.append(std::move(converted));
        }
      } catch (const std::exception&) {  // dropped, as for the dictionaries
        return py::list();
      }
    }
  }
  // A missing or non-array annots entry is kept as an empty list for good, unlike a failed
  // conversion, which is retried.
  page.annots_list = out;
  return out;
}

}  // namespace

void register_page_class(py::module_& m) {
  // Lists the Python objects the page owns, for gc_support to visit.
  auto refs = [](PyPDFPage& self, auto&& fn) {
    fn(self.annots_list);
    fn(self.attrs_dict);
    fn(self.resources_dict);
    fn(self.py_doc);
  };
  py::class_<PyPDFPage>(m, "PDFPage", gc_support<PyPDFPage>(refs),
                        "PDF Page - represents a single page in a PDF document.")
      .def_property_readonly(
          "pageid", [](const PyPDFPage& p) { return p.pageid; }, "Page object ID")
      .def_property_readonly(
          "mediabox", [](const PyPDFPage& p) { return box_to_py(p.mediabox); },
          "Media box (physical page size) as (x0, y0, x1, y1)")
      .def_property_readonly(
          "cropbox", [](const PyPDFPage& p) { return box_to_py(p.cropbox); },
          "Crop box (if different from mediabox)")
      .def_property_readonly(
          "bleedbox", [](const PyPDFPage& p) { return box_to_py(p.bleedbox); },
          "Bleed box (printing bleed area)")
      .def_property_readonly(
          "trimbox", [](const PyPDFPage& p) { return box_to_py(p.trimbox); },
          "Trim box (finished page size)")
      .def_property_readonly(
          "artbox", [](const PyPDFPage& p) { return box_to_py(p.artbox); },
          "Art box (meaningful content area)")
      .def_property_readonly(
          "rotate", [](const PyPDFPage& p) { return p.rotate; }, "Page rotation in degrees")
      .def_property_readonly(
          "label",
          [](const PyPDFPage& p) -> py::object {
            if (!p.label) return py::none();
            return py::str(*p.label);
          },
          "Page label (logical page number)")
      .def_property_readonly(
          "attrs",
          [](PyPDFPage& p) {
            // attrs resolves references and hands the document on; resources (below) leaves
            // references unresolved.
            return cached_dict(p.attrs_dict, p.core->attrs, page_options(p, true, true));
          },
          "Get page attributes dict (resolved)")
      .def_property_readonly("annots", &annots_list, "Get page annotations as list of dicts")
      .def_property_readonly(
          "resources",
          [](PyPDFPage& p) {
            return cached_dict(p.resources_dict, p.core->resources, page_options(p, false, true));
          },
          "Get page resources dict (resolved)")
      .def("__repr__", [](const PyPDFPage& p) {
        // Gives, for example, PDFPage(pageid=3, mediabox=Some(...), rotate=90), the tuple written
        // by append_tuple_debug, or mediabox=None when the page has none.
        std::string out = "PDFPage(pageid=" + std::to_string(p.pageid) + ", mediabox=";
        if (p.mediabox) {
          const double box[4] = {p.mediabox->x0, p.mediabox->y0, p.mediabox->x1, p.mediabox->y1};
          out += "Some(";
          append_tuple_debug(out, box);
          out += ")";
        } else {
          out += "None";
        }
        out += ", rotate=" + std::to_string(p.rotate) + ")";
        return out;
      });
}

}  // namespace veltrin::python
