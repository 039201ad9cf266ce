// ImageWriter for Python: one core writer behind a mutex, exporting one image stream per call.
// The interpreter lock is held for the whole export, so calls are serialised by it too; the
// mutex keeps the writer's numbering whole whatever the caller does.
//
// The byte budget that bounds an export run is kept per document: a program that writes the
// images of a whole collection through one writer is held back on a document that writes too
// much, not on every document after the first few gigabytes.
#include "python/image.hpp"

#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/image/image_budget.hpp"
#include "core/image/image_writer.hpp"
#include "core/interp/image_entries.hpp"
#include "python/args.hpp"
#include "python/document.hpp"
#include "python/objects.hpp"

namespace veltrin::python {

namespace {

struct PyImageWriter {
  explicit PyImageWriter(ImageWriter w) : writer(std::move(w)) {}
  std::mutex mutex;
  // Set when an export ended by an exception while it held the writer: its state is then not
  // to be trusted.
  bool poisoned = false;
  ImageWriter writer;
  DocumentExports budgets;
};

ImageSize arg_srcsize(py::handle value) {
  if (value.is_none()) return {};
  if (!PyTuple_Check(value.ptr()) || PyTuple_GET_SIZE(value.ptr()) != 2) {
    raise_type_error("srcsize", "None or a tuple of two ints", value);
  }
  return {arg_i32(PyTuple_GET_ITEM(value.ptr(), 0), "srcsize"),
          arg_i32(PyTuple_GET_ITEM(value.ptr(), 1), "srcsize")};
}

std::vector<std::string> arg_colorspace(py::handle value) {
  std::vector<std::string> out;
  if (value.is_none()) return out;
  if (PyUnicode_Check(value.ptr()) || !PySequence_Check(value.ptr())) {
    raise_type_error("colorspace", "None or a sequence of str", value);
  }
  const py::sequence names = py::reinterpret_borrow<py::sequence>(value);
  const std::size_t n = names.size();
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const py::object item = names[i];
    if (!PyUnicode_Check(item.ptr())) {
      raise_type_error("colorspace", "None or a sequence of str", value);
    }
    out.push_back(arg_str(item, "colorspace"));
  }
  return out;
}

py::str export_image(PyImageWriter& self, py::handle name, py::handle stream, py::handle srcsize,
                     py::handle bits, py::handle colorspace) {
  const std::string name_text = arg_str(name, "name");
  if (!py::isinstance<PyPDFStream>(stream)) raise_type_error("stream", "PDFStream", stream);
  const PyPDFStream& py_stream = stream.cast<const PyPDFStream&>();
  // A stream of a document may give its filters and their parameters by reference.
  std::optional<PDFStream> resolved;
  PDFDocument::Ptr doc;
  if (py::isinstance<PyPDFDocument>(py_stream.doc)) {
    doc = py_stream.doc.cast<const PyPDFDocument&>().inner;
    resolved = resolve_image_entries(py_stream.stream, *doc);
  }
  const PDFStream& core_stream = resolved ? *resolved : py_stream.stream;
  const ImageSize size = arg_srcsize(srcsize);
  const std::int32_t bits_value = arg_i32(bits, "bits");
  const std::vector<std::string> names = arg_colorspace(colorspace);
  const std::vector<std::string_view> views(names.begin(), names.end());

  std::unique_lock lock(self.mutex);
  if (self.poisoned) throw std::runtime_error("ImageWriter mutex poisoned");
  Result<std::string> out;
  try {
    out = self.writer.export_image(name_text, core_stream, size, bits_value, views,
                                   self.budgets.for_document(doc));
  } catch (...) {
    self.poisoned = true;
    throw;
  }
  lock.unlock();
  if (!out) throw py::value_error("Failed to export image: " + out.error().message());
  return py::str(*out);
}

}  // namespace

void register_image_writer_class(py::module_& m) {
  py::class_<PyImageWriter>(m, "ImageWriter", "ImageWriter(output_dir)\n--\n\n")
      .def(py::init([](py::handle output_dir) {
             const std::string path = arg_str(output_dir, "output_dir");
             Result<ImageWriter> writer = ImageWriter::create(path);
             if (!writer) {
               throw py::value_error("Failed to create ImageWriter: " +
                                     writer.error().message());
             }
             return std::make_unique<PyImageWriter>(std::move(*writer));
           }),
           "__init__(self, output_dir)\n--\n\n", py::arg("output_dir"))
      .def("export_image", &export_image,
           "export_image(self, name, stream, srcsize=None, bits=8, colorspace=None)\n--\n\n",
           py::arg("name"), py::arg("stream"), py::arg("srcsize") = py::none(),
           py::arg("bits") = 8, py::arg("colorspace") = py::none())
      // For the tests: the bytes each document may write from now on, every count restarted.
      .def("_set_byte_budget",
           [](PyImageWriter& self, py::handle nbytes) {
             const std::int64_t value = arg_int_in(nbytes, "nbytes", 0,
                                                   std::numeric_limits<std::int64_t>::max(),
                                                   "not negative");
             std::lock_guard lock(self.mutex);
             self.budgets.reset(std::uint64_t(value));
           },
           "_set_byte_budget(self, nbytes)\n--\n\n", py::arg("nbytes"));
}

}  // namespace veltrin::python
