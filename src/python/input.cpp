#include "python/input.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>

#include "python/attach.hpp"
#include "python/convert.hpp"

namespace veltrin::python {

namespace {

// An exported buffer. Py_buffer may point into itself (shape at its own len), so it is never
// copied: it lives where it was filled until it is released.
class ExportedBuffer {
 public:
  // A full read-only view with byte items; `ok()` is false (the Python error cleared) otherwise.
  explicit ExportedBuffer(py::handle obj) {
    if (PyObject_GetBuffer(obj.ptr(), &view_, PyBUF_FULL_RO) != 0) {
      PyErr_Clear();
      return;
    }
    exported_ = true;
    if (!byte_items()) release();
  }
  ~ExportedBuffer() {
    if (!exported_) return;
    // The last holder of a shared buffer may be any thread; once the interpreter is shutting
    // down the export is left as it is.
    const AttachedThread attached;
    if (attached.ok()) PyBuffer_Release(&view_);
  }
  ExportedBuffer(const ExportedBuffer&) = delete;
  ExportedBuffer& operator=(const ExportedBuffer&) = delete;

  bool ok() const { return exported_; }
  ByteView bytes() const {
    return ByteView(static_cast<const std::uint8_t*>(view_.buf), static_cast<std::size_t>(view_.len));
  }
  Bytes copy() {
    Bytes out(static_cast<std::size_t>(view_.len));
    if (view_.len > 0 && PyBuffer_ToContiguous(out.data(), &view_, view_.len, 'C') != 0) {
      throw py::error_already_set();
    }
    return out;
  }

 private:
  bool byte_items() const {
    if (view_.itemsize != 1) return false;
    if (view_.format != nullptr && std::strcmp(view_.format, "B") != 0 &&
        std::strcmp(view_.format, "c") != 0) {
      return false;
    }
    return view_.ndim <= 1 || view_.shape != nullptr;
  }
  void release() {
    PyBuffer_Release(&view_);
    exported_ = false;
  }

  Py_buffer view_{};
  bool exported_ = false;
};

bool is_regular_file(const std::string& path) {
  // A path with a NUL in it would name a different, shorter path to the system.
  if (path.find('\0') != std::string::npos) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

PdfInput pdf_input_from_py(py::handle obj, const char* error_message) {
  auto buffer = std::make_shared<ExportedBuffer>(obj);
  if (!buffer->ok()) throw py::type_error(error_message);
  if (PyBytes_Check(obj.ptr())) {
    // Bytes cannot change while the core reads them: the export keeps the object alive.
    const ByteView view = buffer->bytes();
    return PdfInput{SharedBytes(std::shared_ptr<const void>(std::move(buffer)), view), true};
  }
  return PdfInput{SharedBytes(buffer->copy()), false};
}

std::optional<Bytes> copy_byte_buffer(py::handle obj) {
  ExportedBuffer buffer(obj);
  if (!buffer.ok()) return std::nullopt;
  return buffer.copy();
}

BytesAndPath read_bytes_and_path(py::handle obj) {
  // 1. Bytes-like.
  if (ExportedBuffer buffer(obj); buffer.ok()) return BytesAndPath{buffer.copy(), std::nullopt};

  // 2. Path-like naming an existing regular file.
  std::optional<std::string> path;
  try {
    py::object fspath = py::module_::import("os").attr("fspath")(obj);
    if (PyUnicode_Check(fspath.ptr())) path = fspath.cast<std::string>();
  } catch (py::error_already_set&) {
  }
  if (path && is_regular_file(*path)) {
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
      throw py::value_error("failed to read " + *path + ": " + std::strerror(errno));
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw py::value_error("failed to read " + *path + ": " + std::strerror(errno));
    return BytesAndPath{std::move(bytes), path};
  }

  // 3. File-like.
  if (!PyObject_HasAttrString(obj.ptr(), "read")) {
    throw py::type_error("expected bytes-like object, file-like object, or path-like");
  }
  std::optional<Py_ssize_t> position;
  try {
    py::object pos = obj.attr("tell")();
    if (PyLong_Check(pos.ptr())) {
      const Py_ssize_t p = PyLong_AsSsize_t(pos.ptr());
      if (p >= 0) position = p;
      if (PyErr_Occurred()) PyErr_Clear();
    }
  } catch (py::error_already_set&) {
  }
  py::object data = obj.attr("read")();
  if (PyUnicode_Check(data.ptr())) throw py::type_error("read() must return bytes, not str");
  py::object as_bytes = py::reinterpret_steal<py::object>(PyBytes_FromObject(data.ptr()));
  if (!as_bytes) throw py::error_already_set();
  if (position) {
    try {
      obj.attr("seek")(*position);
    } catch (py::error_already_set&) {
    }
  }
  std::optional<std::string> name;
  try {
    py::object n = obj.attr("name");
    if (PyUnicode_Check(n.ptr())) {
      auto text = n.cast<std::string>();
      if (is_regular_file(text)) name = std::move(text);
    }
  } catch (py::error_already_set&) {
  } catch (py::cast_error&) {
  }
  const ByteView view = bytes_view(as_bytes);
  return BytesAndPath{Bytes(view.begin(), view.end()), std::move(name)};
}

}  // namespace veltrin::python
