// Finding and reading CMap data files. The file name comes from a font or from Python code, so a
// candidate counts only when its resolved path stays inside the directory searched: names with
// parent-directory components, absolute names and symbolic links out of the directory find
// nothing.
#include "python/cmap_files.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <istream>
#include <optional>
#include <streambuf>
#include <vector>

#include "core/font/cmap_db.hpp"
#include "core/font/font_text.hpp"
#include "core/limits.hpp"
#include "core/utils/text.hpp"
#include "python/convert.hpp"

namespace veltrin::python {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultCMapDir = "/usr/share/pdfminer/";
constexpr std::size_t kReadBufferSize = 32 * 1024;
// Decoding matches codes of one to four bytes; a deeper code tree is refused instead of walked.
constexpr std::size_t kMaxCodeLength = 4;

using nlohmann::json;

[[noreturn]] void raise_error(PyObject* type, const py::object& message) {
  PyErr_SetObject(type, message.ptr());
  throw py::error_already_set();
}

// A path as Python shows it: the file-system encoding, undecodable bytes escaped.
py::str path_text(const fs::path& path) {
  const std::string& native = path.native();
  PyObject* text = PyUnicode_DecodeFSDefaultAndSize(native.data(),
                                                    static_cast<Py_ssize_t>(native.size()));
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// The `cmap` folder beside the `pdfminer` package. Looked up on every load, so a missing package
// fails the load even when the file lies in the first directory.
fs::path package_cmap_dir() {
  py::object file = py::module_::import("pdfminer").attr("__file__");
  if (!PyUnicode_Check(file.ptr())) {
    throw py::type_error(std::string("pdfminer.__file__ must be str, not ") +
                         Py_TYPE(file.ptr())->tp_name);
  }
  PyObject* encoded = PyUnicode_EncodeFSDefault(file.ptr());
  if (encoded == nullptr) throw py::error_already_set();
  py::object owned = py::reinterpret_steal<py::object>(encoded);
  const std::string native(PyBytes_AS_STRING(encoded),
                           static_cast<std::size_t>(PyBytes_GET_SIZE(encoded)));
  return fs::path(native).parent_path() / "cmap";
}

// CMAP_PATH when set and valid UTF-8 (an empty value included), else the default.
fs::path configured_cmap_dir() {
  const char* value = std::getenv("CMAP_PATH");
  if (value != nullptr && is_valid_utf8(as_bytes(std::string_view(value)))) return fs::path(value);
  return fs::path(kDefaultCMapDir);
}

// Component by component, so /a/bc is not inside /a/b; the directory itself is not inside.
bool lies_inside(const fs::path& path, const fs::path& dir) {
  const auto [dir_end, path_rest] = std::mismatch(dir.begin(), dir.end(), path.begin(), path.end());
  return dir_end == dir.end() && path_rest != path.end();
}

// The resolved path of `file_name` in `dir`, when it exists there.
std::optional<fs::path> find_cmap_json_path(const fs::path& dir, const std::string& file_name) {
  // The empty directory cannot be resolved, so it never yields a file (not even one in the
  // working directory).
  if (dir.empty()) return std::nullopt;
  std::error_code ec;
  const fs::path candidate = dir / file_name;  // an absolute name replaces the directory
  if (!fs::exists(candidate, ec)) return std::nullopt;
  const fs::path real_dir = fs::canonical(dir, ec);
  if (ec) return std::nullopt;
  const fs::path real = fs::canonical(candidate, ec);
  if (ec || !lies_inside(real, real_dir)) return std::nullopt;
  return real;
}

// The decompressed bytes of the first gzip member of a file, read in pieces. A read or gzip
// error ends the data early and is kept for the caller, and so does data beyond the ceiling of
// one decoded stream: a small file must not inflate into a parse that exhausts memory.
class GzipStreamBuf : public std::streambuf {
 public:
  explicit GzipStreamBuf(int fd) : fd_(fd) {
    if (inflateInit2(&z_, 15 + 16) != Z_OK) {
      error_ = "cannot start the gzip decoder";
    } else {
      started_ = true;
    }
  }
  ~GzipStreamBuf() override {
    if (started_) inflateEnd(&z_);
  }
  GzipStreamBuf(const GzipStreamBuf&) = delete;
  GzipStreamBuf& operator=(const GzipStreamBuf&) = delete;

  const std::optional<std::string>& error() const { return error_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    while (!done_ && !error_) {
      if (z_.avail_in == 0 && !input_end_) fill_input();
      if (error_) break;
      z_.next_out = reinterpret_cast<Bytef*>(out_.data());
      z_.avail_out = static_cast<uInt>(out_.size());
      const int rc = inflate(&z_, Z_NO_FLUSH);
      const std::size_t produced = out_.size() - z_.avail_out;
      total_ += produced;
      if (total_ > limits::kMaxDecodedStreamSize) {
        error_ = "decompressed data exceeds " + std::to_string(limits::kMaxDecodedStreamSize) +
                 " bytes";
        break;
      }
      if (rc == Z_STREAM_END) {
        done_ = true;  // what follows the first member is not read
      } else if (rc == Z_BUF_ERROR && z_.avail_in == 0 && input_end_) {
        error_ = "unexpected end of gzip data";
      } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
        error_ = z_.msg != nullptr ? z_.msg : zError(rc);
      }
      if (produced > 0) {
        setg(out_.data(), out_.data(), out_.data() + produced);
        return traits_type::to_int_type(out_[0]);
      }
    }
    return traits_type::eof();
  }

 private:
  void fill_input() {
    ssize_t n;
    do {
      n = ::read(fd_, in_.data(), in_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      error_ = std::strerror(errno);
      return;
    }
    if (n == 0) input_end_ = true;
    z_.next_in = reinterpret_cast<Bytef*>(in_.data());
    z_.avail_in = static_cast<uInt>(n);
  }

  int fd_;
  z_stream z_{};
  bool started_ = false;
  bool input_end_ = false;
  bool done_ = false;
  std::size_t total_ = 0;
  std::optional<std::string> error_;
  std::array<char, kReadBufferSize> in_{};
  std::array<char, kReadBufferSize> out_{};
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

nlohmann::json read_cmap_json(const fs::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    const std::string reason = std::strerror(errno);
    raise_error(PyExc_ValueError, py::str("failed to open {}: {}").format(path_text(path), reason));
  }
  auto buffer = std::make_unique<GzipStreamBuf>(fd.get());
  std::istream in(buffer.get());
  std::optional<std::string> json_error;
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    json_error = e.what();
  }
  // A broken gzip stream usually surfaces as a JSON error too; its own cause is the clearer one.
  if (const auto& error = buffer->error(); error || json_error) {
    // The JSON reader quotes the bytes it stopped at, which need not be UTF-8.
    raise_error(PyExc_ValueError, py::str("failed to parse {}: {}")
                                      .format(path_text(path),
                                              lenient_utf8(error ? *error : *json_error)));
  }
  return doc;
}

[[noreturn]] void raise_value_error(const std::string& message) {
  raise_error(PyExc_ValueError, py::str(message));
}

// A JSON integer that is not negative; floats, and integers the reader could not hold in 64
// bits (it reads those as floats), are not.
std::optional<std::uint64_t> non_negative_integer(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  }
  return std::nullopt;
}

// Adds the code tree under `prefix`. Keys are visited in ascending byte order of their text (the
// reader keeps object members sorted), so of two keys naming one byte the later one wins.
void parse_code2cid_json(const json& value, Bytes& prefix, CMap& cmap) {
  if (!value.is_object()) raise_value_error("CODE2CID must be an object");
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    const std::optional<std::uint32_t> number = parse_unsigned(key, 10);
    if (!number || *number > 0xFFFF) raise_value_error("CODE2CID key is not int: " + key);
    if (*number > 0xFF) raise_value_error("CODE2CID key out of range: " + key);
    prefix.push_back(static_cast<std::uint8_t>(*number));
    const json& child = it.value();
    if (child.is_object()) {
      if (prefix.size() >= kMaxCodeLength) raise_value_error("CODE2CID code longer than 4 bytes");
      parse_code2cid_json(child, prefix, cmap);
    } else if (const auto cid = non_negative_integer(child)) {
      if (*cid > 0xFFFFFFFFu) raise_value_error("CODE2CID cid out of range");
      cmap.add_code2cid(prefix, static_cast<std::uint32_t>(*cid));
    } else {
      raise_value_error("CODE2CID values must be objects or integers");
    }
    prefix.pop_back();
  }
}

const json* member(const json& doc, const char* key) {
  if (!doc.is_object()) return nullptr;
  const auto it = doc.find(key);
  return it == doc.end() ? nullptr : &*it;
}


}  // namespace

nlohmann::json load_cmap_json(std::string_view name) {
  const std::string file_name = std::string(name) + ".json.gz";
  const fs::path package_dir = package_cmap_dir();
  // A NUL would cut the name short at the system call.
  if (file_name.find('\0') == std::string::npos) {
    for (const fs::path& dir : {configured_cmap_dir(), package_dir}) {
      if (auto path = find_cmap_json_path(dir, file_name)) return read_cmap_json(*path);
    }
  }
  raise_error(PyExc_KeyError, py::str("CMap not found: " + std::string(name)));
}

CMap cmap_from_json(const json& doc, std::string_view name) {
  const json* tree = member(doc, "CODE2CID");
  if (tree == nullptr) raise_value_error("CODE2CID missing from CMap data");
  const json* is_vertical = member(doc, "IS_VERTICAL");
  const bool vertical = is_vertical != nullptr && is_vertical->is_boolean()
                            ? is_vertical->get<bool>()
                            : CMapDB::is_vertical(name);
  CMap cmap;
  cmap.attrs.insert_or_assign("CMapName", std::string(name));
  if (vertical) {
    cmap.set_vertical(true);
    cmap.attrs.insert_or_assign("WMode", "1");
  }
  Bytes prefix;
  parse_code2cid_json(*tree, prefix, cmap);
  return cmap;
}

UnicodeMapData unicode_map_from_json(const json& doc, std::string_view name, bool vertical) {
  const char* key = vertical ? "CID2UNICHR_V" : "CID2UNICHR_H";
  const json* table = member(doc, key);
  if (table == nullptr) raise_value_error(std::string(key) + " missing from Unicode map");
  if (!table->is_object()) raise_value_error("CID2UNICHR must be an object");
  UnicodeMapData out;
  for (auto it = table->begin(); it != table->end(); ++it) {
    const std::optional<std::uint32_t> cid = parse_unsigned(it.key(), 10);
    if (!cid) raise_value_error("CID2UNICHR key is not int: " + it.key());
    if (!it.value().is_string()) raise_value_error("CID2UNICHR values must be strings");
    out.cid2unichr.insert_or_assign(*cid, it.value().get<std::string>());
  }
  out.map.attrs.insert_or_assign("CMapName", std::string(name));
  if (vertical) {
    out.map.set_vertical(true);
    out.map.attrs.insert_or_assign("WMode", "1");
  }
  for (const auto& [cid, text] : out.cid2unichr) out.map.add_cid2unichr(cid, text);
  return out;
}

}  // namespace veltrin::python
