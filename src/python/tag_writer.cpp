// TagExtractor: the tag-writing device driven from Python, one marked-content tag at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/interp/tag_extractor.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/gc.hpp"
#include "python/converters.hpp"
#include "python/py_writer.hpp"

namespace veltrin::python {

namespace {

struct PyTagExtractor {
  explicit PyTagExtractor(TagExtractor<PyWriter> device) : inner(std::move(device)) {}

  TagExtractor<PyWriter> inner;
  BorrowState borrow;
};

// A literal or keyword of this module, anything whose `name` is a str or bytes, or a str.
PSLiteral tag_from_py(py::handle tag) {
  if (std::optional<std::string> name = psliteral_name(tag)) return PSLiteral(std::move(*name));
  return PSLiteral(arg_str(tag, "tag"));
}

// The device's work, with the first output failure of the call raised at its end. The device
// completes its change of state (the tag stack, the page counter) whatever the output did.
template <typename Work>
void output_call(PyTagExtractor& self, Work&& work) {
  const BorrowState::Exclusive guard(self.borrow);
  PyWriter& out = self.inner.outfp();
  out.begin_call();
  work(self.inner);
  out.end_call();
}

// begin_tag and do_tag: the tag's name, then the device's operation without properties.
template <void (TagExtractor<PyWriter>::*Op)(const PSLiteral&, const PDFStackDict*)>
void tag_call(PyTagExtractor& self, py::handle tag, py::handle /*props*/) {
  const PSLiteral name = tag_from_py(tag);
  output_call(self, [&](TagExtractor<PyWriter>& device) { (device.*Op)(name, nullptr); });
}

}  // namespace

void register_tag_extractor_class(py::module_& m) {
  auto refs = [](PyTagExtractor& self, auto&& fn) { fn(self.inner.outfp().outfp()); };
  py::class_<PyTagExtractor>(m, "TagExtractor", gc_support<PyTagExtractor>(refs),
                             "TagExtractor(rsrcmgr, outfp, codec=\"utf-8\")\n--\n\n"
                             "TagExtractor for extracting marked content tags.")
      .def(py::init([](py::handle, py::handle outfp, py::handle codec) {
             return std::make_unique<PyTagExtractor>(TagExtractor<PyWriter>(
                 PyWriter(py::reinterpret_borrow<py::object>(outfp)), arg_str(codec, "codec")));
           }),
           "__init__(self, rsrcmgr, outfp, codec='utf-8')\n--\n\n", py::arg("rsrcmgr"),
           py::arg("outfp"), py::arg("codec") = "utf-8")
      .def("begin_tag", &tag_call<&TagExtractor<PyWriter>::begin_tag>,
           "begin_tag(self, tag, _props)\n--\n\n", py::arg("tag"), py::arg("_props"))
      .def(
          "end_tag",
          [](PyTagExtractor& self) { output_call(self, [](auto& device) { device.end_tag(); }); },
          "end_tag(self)\n--\n\n")
      .def("do_tag", &tag_call<&TagExtractor<PyWriter>::do_tag>,
           "do_tag(self, tag, _props)\n--\n\n", py::arg("tag"), py::arg("_props"))
      .def(
          "write",
          [](PyTagExtractor& self, py::handle text) {
            const std::string bytes = arg_str(text, "text");
            output_call(self, [&](auto& device) { device.write(bytes); });
          },
          "write(self, text)\n--\n\n", py::arg("text"))
      .def(
          "pageno",
          [](PyTagExtractor& self) {
            const BorrowState::Shared guard(self.borrow);
            return self.inner.pageno();
          },
          "pageno(self)\n--\n\n")
      .def(
          "increment_pageno",
          [](PyTagExtractor& self) {
            const BorrowState::Exclusive guard(self.borrow);
            self.inner.increment_pageno();
          },
          "increment_pageno(self)\n--\n\n")
      .def(
          "close",
          [](PyTagExtractor& self) { output_call(self, [](auto& device) { device.flush(); }); },
          "close(self)\n--\n\n");
}

}  // namespace veltrin::python
