// The codec group's functions and Arcfour. Each copies its input first and then works without
// the interpreter lock, so other Python threads run while large data is decoded.
#include "python/codec.hpp"

#include <cstdint>
#include <string>

#include "core/codec/arcfour.hpp"
#include "core/codec/ascii85.hpp"
#include "core/codec/asciihex.hpp"
#include "core/codec/lzw.hpp"
#include "core/codec/runlength.hpp"
#include "core/error/error.hpp"
#include "core/limits.hpp"
#include "core/utils/numfmt.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/input.hpp"

namespace veltrin::python {

namespace {

constexpr std::size_t kCeiling = limits::kMaxDecodedStreamSize;

struct PyArcfour {
  Arcfour inner;
  BorrowState borrow;
};

// The core decoders stop one byte past the ceiling they are given, so an expansion beyond it is
// noticed without being held whole.
template <typename Decode>
py::bytes run_decoder(Bytes input, const char* name, Decode decode) {
  Result<Bytes> out;
  {
    py::gil_scoped_release unlocked;
    out = decode(ByteView(input), OutputLimit(kCeiling));
  }
  if (!out) throw py::value_error(std::string(name) + " failed: " + out.error().message());
  if (out->size() > kCeiling) raise_output_too_large(name);
  return to_py_bytes(*out);
}

// A module function over one decoder: `data` only.
template <typename Decode>
void def_decoder(py::module_& m, const char* name, const char* doc, Decode decode) {
  m.def(
      name,
      [name, decode](py::handle data) {
        return run_decoder(codec_bytes_arg(data, name), name, decode);
      },
      doc, py::arg("data"));
}

void register_arcfour_class(py::module_& m) {
  py::class_<PyArcfour>(m, "Arcfour", "Arcfour(key)\n--\n\n")
      .def(py::init([](py::handle key) {
             const Bytes k = codec_bytes_arg(key, "Arcfour");
             if (k.empty() || k.size() > 256) throw py::value_error("RC4 key must be 1-256 bytes");
             return PyArcfour{Arcfour(k), {}};
           }),
           "__init__(self, key)\n--\n\n", py::arg("key"))
      .def(
          "process",
          [](PyArcfour& self, py::handle data) {
            BorrowState::Exclusive guard(self.borrow);
            Bytes bytes = codec_bytes_arg(data, "Arcfour.process");
            {
              py::gil_scoped_release unlocked;
              self.inner.process_in_place(bytes);
            }
            return to_py_bytes(bytes);
          },
          "process(self, data)\n--\n\n", py::arg("data"));
}

}  // namespace

Bytes codec_bytes_arg(py::handle obj, const char* name) {
  auto bytes = copy_byte_buffer(obj);
  if (!bytes) throw py::type_error(std::string(name) + " expects a bytes-like object");
  return std::move(*bytes);
}

void raise_output_too_large(const char* name) {
  std::string what = "decoded data exceeds ";
  append_int(what, static_cast<std::int64_t>(kCeiling));
  what += " bytes";
  throw py::value_error(std::string(name) + " failed: " + PdfError::decode(what).message());
}

void register_codec_group(py::module_& m) {
  def_decoder(m, "ascii85decode", "ascii85decode(data)\n--\n\n",
              [](ByteView data, OutputLimit limit) { return ascii85decode(data, limit); });
  def_decoder(m, "asciihexdecode", "asciihexdecode(data)\n--\n\n",
              [](ByteView data, OutputLimit limit) { return asciihexdecode(data, limit); });
  def_decoder(m, "lzwdecode", "lzwdecode(data)\n--\n\n",
              [](ByteView data, OutputLimit limit) { return lzwdecode(data, limit); });
  m.def(
      "lzwdecode_with_earlychange",
      [](py::handle data, py::handle early_change) {
        // The flag is looked at first: a bad flag is reported even when the data is bad too.
        const auto early = arg_i32(early_change, "early_change");
        return run_decoder(codec_bytes_arg(data, "lzwdecode_with_earlychange"), "lzwdecode",
                           [early](ByteView bytes, OutputLimit limit) {
                             return lzwdecode_with_earlychange(bytes, early, limit);
                           });
      },
      "lzwdecode_with_earlychange(data, early_change=1)\n--\n\n", py::arg("data"),
      py::arg("early_change") = 1);
  def_decoder(m, "rldecode", "rldecode(data)\n--\n\n",
              [](ByteView data, OutputLimit limit) { return rldecode(data, limit); });
  register_arcfour_class(m);
  register_ccitt_classes(m);
}

}  // namespace veltrin::python
