/*
 * Exposes the text, HTML, XML and hOCR layout writers to Python as classes that write to a
 * caller's file object, and registers the tag extractor after them. Each class wraps a core writer
 * over a PyWriter, together with a BorrowState, in a PyConverter. Construction first reads and
 * checks the arguments. new_writer then opens an output call before the writer is built, so that
 * the header the writer emits belongs to that call. built closes the call. The _receive_layout and
 * close methods run inside the same begin_call/end_call bracket while holding the object's
 * exclusive borrow.
 */
#include "python/converters.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/converter/hocr.hpp"
#include "core/converter/html.hpp"
#include "core/converter/text.hpp"
#include "core/converter/xml.hpp"
#include "python/args.hpp"
#include "python/gc.hpp"
#include "python/layout_items.hpp"
#include "python/params.hpp"
#include "python/py_writer.hpp"


namespace veltrin::python {

namespace {

// One class per writer; the borrow keeps a call out while another one on the object runs (a
// second thread, or the file object's own write calling back).
template <typename Writer>
struct PyConverter {
  // The writer is moved in still holding the PyWriter whose call new_writer opened; built closes
  // that call afterwards.
  explicit PyConverter(Writer w) : writer(std::move(w)) {}

  // The core writer; its PyWriter, reached through outfp(), gathers the first write or flush
  // failure of each call.
  Writer writer;
  // Guards every method that writes, for the whole of its output call.
  BorrowState borrow;
};

using PyTextConverter = PyConverter<TextConverter<PyWriter>>;
using PyXMLConverter = PyConverter<XMLConverter<PyWriter>>;
using PyHTMLConverter = PyConverter<HTMLConverter<PyWriter>>;
using PyHOCRConverter = PyConverter<HOCRConverter<PyWriter>>;

// The arguments every converter takes alike.
struct CommonArgs {
  std::string codec;
  std::int32_t pageno;
  std::optional<LAParams> laparams;
};

CommonArgs common_args(py::handle codec, py::handle pageno, py::handle laparams) {
  // Braced initialisation runs left to right, so codec is checked before pageno, and both before
  // laparams is looked at.
  CommonArgs out{arg_str(codec, "codec"), arg_i32(pageno, "pageno"), std::nullopt};
  // The kind is checked with the other arguments; the values are refused when read.
  const LAParamsArg params(laparams);
  // The values are read only here, so a bad value raises after all three arguments have passed
  // their kind checks.
  out.laparams = params.to_core();
  return out;
}

// The writer built, its header written; the first output failure of the header is raised and
// no object is made.
template <typename Writer>
std::unique_ptr<PyConverter<Writer>> built(Writer writer) {
  // The writer's constructor has already run inside the call new_writer opened, so any header it
  // wrote is gathered there.
  auto out = std::make_unique<PyConverter<Writer>>(std::move(writer));
  // A header failure raises here; the unique_ptr is then destroyed, so Python never receives an
  // object.
  out->writer.outfp().end_call();
  return out;
}

PyWriter new_writer(py::handle outfp) {
  PyWriter writer{py::reinterpret_borrow<py::object>(outfp)};
  // The call is opened before the writer exists, because constructing the writer already writes to
  // the file object.
  writer.begin_call();
  return writer;
}

LTPage arg_ltpage(py::handle ltpage) {
  // The TypeError names the parameter and the expected class.
  if (!py::isinstance<PyLTPage>(ltpage)) raise_type_error("ltpage", "LTPage", ltpage);
  // The page is copied into core form, so the writer works on core data rather than on the Python
  // objects.
  return py_ltpage_to_core(ltpage.cast<const PyLTPage&>());
}

// A method's work, with the first output failure of the call raised at its end.
template <typename Writer, typename Work>
void output_call(PyConverter<Writer>& self, Work&& work) {
  // The guard lasts until after end_call, so writes and flushes that call back into this object
  // are covered too.
  const BorrowState::Exclusive guard(self.borrow);
  PyWriter& out = self.writer.outfp();
  out.begin_call();
  work(self.writer);
  out.end_call();
}

// This follows the same pattern as output_call, except that the page is converted before the call
// opens. A wrong ltpage therefore raises its TypeError before any output call begins.
template <typename Writer>
void receive_layout(PyConverter<Writer>& self, py::handle ltpage) {
  const BorrowState::Exclusive guard(self.borrow);
  LTPage page = arg_ltpage(ltpage);
  PyWriter& out = self.writer.outfp();
  out.begin_call();
  self.writer.receive_layout(std::move(page));
  out.end_call();
}

// The requires-expression is settled at compile time for each writer: a writer with close() gets
// it, and any other writer is only flushed.
template <typename Writer>
void close(PyConverter<Writer>& self) {
  output_call(self, [](Writer& w) {
    if constexpr (requires { w.close(); }) {
      w.close();
    } else {
      w.flush();
    }
  });
}

// Only _receive_layout and close are shared; each register function adds its own constructor to
// the returned class.
template <typename Writer>
py::class_<PyConverter<Writer>> converter_class(py::module_& m, const char* name,
                                                const char* doc) {
  // The file object may refer back to the converter (a bound method of it, say).
  auto refs = [](PyConverter<Writer>& self, auto&& fn) { fn(self.writer.outfp().outfp()); };
  // The refs callback reports the Python file object to the cycle collector, so a cycle of
  // converter, file object and converter can be freed.
  py::class_<PyConverter<Writer>> cls(m, name, gc_support<PyConverter<Writer>>(refs), doc);
  cls.def("_receive_layout", &receive_layout<Writer>, "_receive_layout(self, ltpage)\n--\n\n",
          py::arg("ltpage"))
      .def("close", &close<Writer>, "close(self)\n--\n\n");
  return cls;
}

// A colour table given by the caller; TypeError for anything but a dict of str to str.
ColorMap arg_colors(py::handle value) {
  // refuse throws, so the message names the type of the offending item; for {"a": 1} it reads
  // "expected a dict of str to str, got int".
  auto refuse = [](py::handle got) {
    throw py::type_error(std::string("expected a dict of str to str, got ") +
                         Py_TYPE(got.ptr())->tp_name);
  };
  // Dict subclasses pass this check; any other mapping is refused.
  if (!PyDict_Check(value.ptr())) refuse(value);
  ColorMap out;
  PyObject* key = nullptr;
  PyObject* color = nullptr;
  Py_ssize_t pos = 0;
  // PyDict_Next yields borrowed references. Each key and value is checked before it is cast, so
  // the cast never meets a non-str.
  while (PyDict_Next(value.ptr(), &pos, &key, &color)) {
    if (!PyUnicode_Check(key)) refuse(key);
    if (!PyUnicode_Check(color)) refuse(color);
    out.insert_or_assign(py::handle(key).cast<std::string>(), py::handle(color).cast<std::string>());
  }
  return out;
}

// The first parameter (rsrcmgr) and the last (imagewriter) are accepted but ignored; their handles
// are unnamed.
void register_text_converter(py::module_& m) {
  converter_class<TextConverter<PyWriter>>(
      m, "TextConverter",
      "TextConverter(rsrcmgr, outfp, codec=\"utf-8\", pageno=1, laparams=None, "
      "showpageno=False, imagewriter=None)\n--\n\n"
      "TextConverter for converting layout to text.")
      .def(py::init([](py::handle, py::handle outfp, py::handle codec, py::handle pageno,
                       py::handle laparams, py::handle showpageno, py::handle) {
             // All arguments are read before new_writer, so a refused argument writes nothing to
             // the file.
             CommonArgs args = common_args(codec, pageno, laparams);
             const bool show = arg_bool(showpageno, "showpageno");
             return built(TextConverter<PyWriter>(new_writer(outfp), std::move(args.codec),
                                                  args.pageno, std::move(args.laparams), show));
           }),
           "__init__(self, rsrcmgr, outfp, codec='utf-8', pageno=1, laparams=None, "
           "showpageno=False, imagewriter=None)\n--\n\n",
           py::arg("rsrcmgr"), py::arg("outfp"), py::arg("codec") = "utf-8",
           py::arg("pageno") = 1, py::arg("laparams") = py::none(),
           py::arg("showpageno") = false, py::arg("imagewriter") = py::none());
}

void register_html_converter(py::module_& m) {
  converter_class<HTMLConverter<PyWriter>>(
      m, "HTMLConverter",
      "HTMLConverter(rsrcmgr, outfp, codec=\"utf-8\", pageno=1, laparams=None, scale=1.0, "
      "fontscale=1.0, layoutmode=\"normal\", showpageno=True, pagemargin=50, imagewriter=None, "
      "debug=0, rect_colors=None, text_colors=None)\n--\n\n"
      "HTMLConverter for converting layout to HTML.")
      .def(py::init([](py::handle, py::handle outfp, py::handle codec, py::handle pageno,
                       py::handle laparams, py::handle scale_arg, py::handle fontscale_arg,
                       py::handle layoutmode_arg, py::handle showpageno, py::handle pagemargin,
                       py::handle, py::handle debug_arg, py::handle rect_colors,
                       py::handle text_colors) {
             // Every argument is read and checked before the file object is touched; the writer
             // lambda below is the first place that calls new_writer.
             CommonArgs args = common_args(codec, pageno, laparams);
             const double scale = arg_double(scale_arg, "scale");
             const double fontscale = arg_double(fontscale_arg, "fontscale");
             std::string layoutmode = arg_str(layoutmode_arg, "layoutmode");
             const bool show = arg_bool(showpageno, "showpageno");
             const std::int32_t margin = arg_i32(pagemargin, "pagemargin");
             const std::int32_t debug = arg_i32(debug_arg, "debug");
             using Writer = HTMLConverter<PyWriter>;
             // Scale and fontscale count as 1.0 only within one machine epsilon of it.
             constexpr double eps = std::numeric_limits<double>::epsilon();
             auto writer = [&] {
               // A non-unit scale wins over debug in the choice of constructor; for example,
               // scale=2.0 with debug=1 takes with_options. The debug colour tables below still
               // apply in that case.
               if (std::fabs(scale - 1.0) > eps || std::fabs(fontscale - 1.0) > eps) {
                 return Writer::with_options(new_writer(outfp), std::move(args.codec),
                                             args.pageno, std::move(args.laparams), scale,
                                             fontscale);
               }
               // This plain constructor applies when debug is 0 or negative and both scales are
               // 1.0.
               if (debug < 1) {
                 return Writer(new_writer(outfp), std::move(args.codec), args.pageno,
                               std::move(args.laparams));
               }
               return Writer::with_debug(new_writer(outfp), std::move(args.codec), args.pageno,
                                         std::move(args.laparams), debug);
             }();
             // The header is written and checked before any setter runs, so these settings affect
             // only the pages that follow.
             auto out = built(std::move(writer));
             Writer& w = out->writer;
             w.set_layoutmode(std::move(layoutmode));
             w.set_showpageno(show);
             w.set_pagemargin(margin);
             // The scales are set in every case, including after with_options has already received
             // them.
             w.set_scale(scale, fontscale);
             // A given table replaces the defaults whole; the header is in the file already
             // when one is refused.
             if (!rect_colors.is_none()) {
               // A refused table raises TypeError after the header has been written; Python then
               // gets no object.
               w.set_rect_colors(arg_colors(rect_colors));
             } else if (debug >= 1) {
               // With debug=1 and rect_colors=None the debug table is used. With debug=0 and None
               // no table is set, and the writer keeps its own.
               w.set_rect_colors(debug_rect_colors());
             }
             if (!text_colors.is_none()) {
               w.set_text_colors(arg_colors(text_colors));
             } else if (debug >= 1) {
               w.set_text_colors(debug_text_colors());
             }
             return out;
           }),
           "__init__(self, rsrcmgr, outfp, codec='utf-8', pageno=1, laparams=None, scale=1.0, "
           "fontscale=1.0, layoutmode='normal', showpageno=True, pagemargin=50, "
           "imagewriter=None, debug=0, rect_colors=None, text_colors=None)\n--\n\n",
           py::arg("rsrcmgr"), py::arg("outfp"), py::arg("codec") = "utf-8",
           py::arg("pageno") = 1, py::arg("laparams") = py::none(), py::arg("scale") = 1.0,
           py::arg("fontscale") = 1.0, py::arg("layoutmode") = "normal",
           py::arg("showpageno") = true, py::arg("pagemargin") = 50,
           py::arg("imagewriter") = py::none(), py::arg("debug") = 0,
           py::arg("rect_colors") = py::none(), py::arg("text_colors") = py::none());
}

// XML and hOCR take the same arguments.
template <typename Writer>
void register_markup_converter(py::module_& m, const char* name, const char* doc) {
  // The rsrcmgr and imagewriter arguments are ignored here too.
  converter_class<Writer>(m, name, doc)
      .def(py::init([](py::handle, py::handle outfp, py::handle codec, py::handle pageno,
                       py::handle laparams, py::handle stripcontrol, py::handle) {
             CommonArgs args = common_args(codec, pageno, laparams);
             const bool strip = arg_bool(stripcontrol, "stripcontrol");
             auto out = built(Writer(new_writer(outfp), std::move(args.codec), args.pageno,
                                     std::move(args.laparams)));
             // stripcontrol is set after the header call, so it can only affect later output.
             out->writer.set_stripcontrol(strip);
             return out;
           }),
           "__init__(self, rsrcmgr, outfp, codec='utf-8', pageno=1, laparams=None, "
           "stripcontrol=False, imagewriter=None)\n--\n\n",
           py::arg("rsrcmgr"), py::arg("outfp"), py::arg("codec") = "utf-8",
           py::arg("pageno") = 1, py::arg("laparams") = py::none(),
           py::arg("stripcontrol") = false, py::arg("imagewriter") = py::none());
}

}  // namespace

// The call order here is the order of registration that converters.hpp documents.
void register_converter_classes(py::module_& m) {
  register_text_converter(m);
  register_html_converter(m);
  register_markup_converter<XMLConverter<PyWriter>>(
      m, "XMLConverter",
      "XMLConverter(rsrcmgr, outfp, codec=\"utf-8\", pageno=1, laparams=None, "
      "stripcontrol=False, imagewriter=None)\n--\n\n"
      "XMLConverter for converting layout to XML.");
  register_markup_converter<HOCRConverter<PyWriter>>(
      m, "HOCRConverter",
      "HOCRConverter(rsrcmgr, outfp, codec=\"utf-8\", pageno=1, laparams=None, "
      "stripcontrol=False, imagewriter=None)\n--\n\n"
      "HOCRConverter for converting layout to hOCR.");
  // The tag extractor is registered last, after the four writer classes.
  register_tag_extractor_class(m);
}

}  // namespace veltrin::python
