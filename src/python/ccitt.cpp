// CCITTG4Parser and CCITTFaxDecoder over the core's Group 4 decoder.
//
// One coded bit can complete a whole line, so what a call may decode is bounded: the line width
// by kMaxFaxLineWidth, and the rows one feedbytes call decodes (and everything a decoder holds)
// by the decoded-size ceiling, counted as packed rows. The coded bytes are fed one at a time so
// that the lines a byte completes are counted before the next byte is decoded.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/codec/ccitt_decoder.hpp"
#include "core/codec/ccitt_parser.hpp"
#include "core/limits.hpp"
#include "core/utils/numfmt.hpp"
#include "python/args.hpp"
#include "python/attribute.hpp"
#include "python/codec.hpp"
#include "python/convert.hpp"
#include "python/input.hpp"

namespace veltrin::python {

namespace {

// The one ceiling for both classes, counted in packed bytes: it bounds the rows a single
// CCITTG4Parser.feedbytes call decodes, and everything a CCITTFaxDecoder has output so far plus
// what the current call adds.
constexpr std::size_t kCeiling = limits::kMaxDecodedStreamSize;

// The parser with its borrow state: methods that change the parser hold an exclusive guard, and
// those that only read it hold a shared one.
struct PyCCITTG4Parser {
  CCITTG4Parser inner;
  BorrowState borrow;
};

// The decoder with its borrow state; the guards are used the same way as for the parser.
struct PyCCITTFaxDecoder {
  CCITTFaxDecoder inner;
  BorrowState borrow;
};

// The range message is built once, on the first call, and kept in a static, so the pointer handed
// to arg_int_in stays valid on every later call.
std::size_t arg_width(py::handle value) {
  constexpr auto max = static_cast<std::int64_t>(limits::kMaxFaxLineWidth);
  static const std::string range = [] {
    std::string text = "between 0 and ";
    append_int(text, max);
    return text;
  }();
  return static_cast<std::size_t>(arg_int_in(value, "width", 0, max, range.c_str()));
}

// Pixels rounded up to whole bytes at eight a byte: a line of 1728 pixels counts 216, and one of 9
// pixels counts 2.
std::size_t packed_size(const CCITTLine& line) { return (line.size() + 7) / 8; }

// Feeds the coded bytes one at a time and hands every completed line to `take`, after checking
// that the rows decoded so far (`decoded`, packed size) stay within the ceiling.
template <typename Take>
void feed_bounded(CCITTG4Parser& parser, ByteView data, std::size_t decoded, const char* name,
                  Take&& take) {
  // Each byte goes to the parser on its own, and its completed lines are counted and taken before
  // the next byte is fed.
  for (std::size_t i = 0; i < data.size(); ++i) {
    parser.feedbytes(data.subspan(i, 1));
    for (CompletedLine& line : parser.take_completed_lines()) {
      const std::size_t size = packed_size(line.bits);
      // Written as a subtraction so that decoded plus size cannot overflow; this needs decoded to
      // start at or below the ceiling, and every accepted line keeps it there. With decoded at
      // kCeiling - 10, a line of 10 bytes is taken, and a further line of 1 byte raises. Lines
      // taken before the raise stay taken.
      if (size > kCeiling - decoded) raise_output_too_large(name);
      decoded += size;
      take(std::move(line));
    }
  }
}

// Sequences for line values: a list, a tuple or another registered sequence, never a str (whose
// items are strs again).
std::vector<py::object> sequence_items(py::handle value) {
  PyObject* p = value.ptr();
  std::vector<py::object> items;
  // A str, or anything that is not a list, tuple or registered sequence, is refused before its
  // length is read.
  if (PyUnicode_Check(p) ||
      !(PyList_Check(p) || PyTuple_Check(p) || is_registered_sequence(value))) {
    raise_type_error("value", "a sequence of ints", value);
  }
  const Py_ssize_t n = PySequence_Length(p);
  // Here a failing length or item passes on the Python error as it is; bits_from_py turns the same
  // failures into its own TypeError.
  if (n < 0) throw py::error_already_set();
  items.reserve(static_cast<std::size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(p, i));
    if (!item) throw py::error_already_set();
    items.push_back(std::move(item));
  }
  return items;
}

std::int8_t arg_i8(py::handle value) {
  return static_cast<std::int8_t>(arg_int_in(value, "value", -128, 127, "between -128 and 127"));
}

CCITTLine line_from_py(py::handle value) {
  CCITTLine line;
  // Every item must be an int from -128 to 127. The first one that is not raises, and the whole
  // line is built before anything is stored.
  for (const py::object& item : sequence_items(value)) line.push_back(arg_i8(item));
  return line;
}

// Pixel values for output_line: the bytes of a byte buffer, or the ints of a sequence; any
// non-zero value is a 1.
[[noreturn]] void refuse() {
  throw py::type_error("bits must be bytes-like or a sequence of ints");
}

CCITTLine bits_from_py(py::handle obj) {
  CCITTLine bits;
  // Byte buffers are tried first, so b"\x00\x02" gives the pixels 0 and 1.
  if (auto bytes = copy_byte_buffer(obj)) {
    bits.reserve(bytes->size());
    for (const std::uint8_t b : *bytes) bits.push_back(b != 0 ? 1 : 0);
    return bits;
  }
  PyObject* p = obj.ptr();
  bool sequence = false;
  // A str is never taken as a sequence. An error from the registered-sequence test counts as not a
  // sequence and ends in the same TypeError.
  if (!PyUnicode_Check(p)) {
    try {
      sequence = PyList_Check(p) || PyTuple_Check(p) || is_registered_sequence(obj);
    } catch (py::error_already_set&) {
    }
  }
  if (!sequence) refuse();
  const Py_ssize_t n = PySequence_Length(p);
  if (n < 0) {
    PyErr_Clear();
    refuse();
  }
  bits.reserve(static_cast<std::size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(p, i));
    // The Python error from a failing item is cleared, so the caller sees only the one TypeError.
    // For example, [0, 2, -1] gives 0, 1, 1, while [1.5] is refused because it has no integer
    // index.
    if (!item) PyErr_Clear();
    const auto v = item ? index_as_i64(item) : std::nullopt;
    if (!v) refuse();
    bits.push_back(*v != 0 ? 1 : 0);
  }
  return bits;
}

// The core writes any position and any pixel value; the string form here needs the position
// inside the line and single digits.
std::string checked_bits(const CCITTG4Parser& parser) {
  const CCITTLine& line = parser.curline();
  const std::int64_t pos = parser.curpos();
  // A position equal to the line length is accepted, so every pixel of the line comes before it.
  if (pos < 0 || static_cast<std::uint64_t>(pos) > line.size()) {
    std::string what = "_get_bits: position ";
    append_int(what, pos);
    what += " is outside the current line of ";
    append_int(what, static_cast<std::int64_t>(line.size()));
    what += " pixels";
    throw py::value_error(what);
  }
  // Only pixels 0 to pos - 1 are checked. For example, the line [0, 1, 12] passes with position 2,
  // and with position 3 it raises "pixel 2 holds 12".
  for (std::int64_t i = 0; i < pos; ++i) {
    if (line[i] < 0 || line[i] > 9) {
      std::string what = "_get_bits: pixel ";
      append_int(what, i);
      what += " holds ";
      append_int(what, line[i]);
      what += ", not a single digit";
      throw py::value_error(what);
    }
  }
  return parser.get_bits();
}

void register_parser_class(py::module_& m) {
  auto cls = py::class_<PyCCITTG4Parser>(m, "CCITTG4Parser",
                                         "CCITTG4Parser(width, bytealign=False)\n--\n\n");
  cls.def(py::init([](py::handle width, py::handle bytealign) {
            // The width is checked before bytealign, so when both are bad, the width's error is
            // the one raised.
            const std::size_t w = arg_width(width);
            return PyCCITTG4Parser{CCITTG4Parser(w, arg_bool(bytealign, "bytealign")), {}};
          }),
          "__init__(self, width, bytealign=False)\n--\n\n", py::arg("width"),
          py::arg("bytealign") = false)
      .def(
          "feedbytes",
          [](PyCCITTG4Parser& self, py::handle data) {
            // Both feedbytes methods take the exclusive guard before the data is converted. The
            // other methods convert their arguments first and take the guard only afterwards.
            BorrowState::Exclusive guard(self.borrow);
            const Bytes bytes = codec_bytes_arg(data, "CCITTG4Parser.feedbytes");
            // Completed lines are of no use to a caller of the parser alone: they are dropped.
            feed_bounded(self.inner, bytes, 0, "CCITTG4Parser.feedbytes", [](CompletedLine&&) {});
          },
          "feedbytes(self, data)\n--\n\n", py::arg("data"))
      .def(
          "_reset_line",
          [](PyCCITTG4Parser& self) {
            BorrowState::Exclusive guard(self.borrow);
            self.inner.reset_line();
          },
          "_reset_line(self)\n--\n\n")
      .def(
          "_do_vertical",
          [](PyCCITTG4Parser& self, py::handle dx) {
            // Because the conversion comes first, a refused dx raises before the guard is ever
            // held and leaves the parser unchanged.
            const auto d = arg_i32(dx, "dx");
            BorrowState::Exclusive guard(self.borrow);
            self.inner.do_vertical(d);
          },
          "_do_vertical(self, dx)\n--\n\n", py::arg("dx"))
      .def(
          "_do_pass",
          [](PyCCITTG4Parser& self) {
            BorrowState::Exclusive guard(self.borrow);
            self.inner.do_pass();
          },
          "_do_pass(self)\n--\n\n")
      .def(
          "_do_horizontal",
          [](PyCCITTG4Parser& self, py::handle n1, py::handle n2) {
            const std::uint64_t a = arg_u64(n1, "n1");
            const std::uint64_t b = arg_u64(n2, "n2");
            BorrowState::Exclusive guard(self.borrow);
            self.inner.do_horizontal(a, b);
          },
          "_do_horizontal(self, n1, n2)\n--\n\n", py::arg("n1"), py::arg("n2"))
      .def(
          "_get_bits",
          [](PyCCITTG4Parser& self) {
            BorrowState::Shared guard(self.borrow);
            return checked_bits(self.inner);
          },
          "_get_bits(self)\n--\n\n");
  def_attribute(
      cls, "_curline",
      [](PyCCITTG4Parser& self) {
        BorrowState::Shared guard(self.borrow);
        // Each read builds a fresh list, so changing the list does not change the parser; a new
        // line has to be assigned through the setter.
        py::list out;
        for (const std::int8_t v : self.inner.curline()) out.append(py::int_(v));
        return out;
      },
      [](PyCCITTG4Parser& self, py::handle value) {
        CCITTLine line = line_from_py(value);
        BorrowState::Exclusive guard(self.borrow);
        self.inner.set_curline(std::move(line));
      });
  def_attribute(
      cls, "_curpos",
      [](PyCCITTG4Parser& self) {
        BorrowState::Shared guard(self.borrow);
        return self.inner.curpos();
      },
      [](PyCCITTG4Parser& self, py::handle value) {
        // Any 64-bit position is stored here, even one outside the line. Only checked_bits, called
        // by _get_bits, tests it against the line length.
        const std::int64_t pos = arg_i64(value, "value");
        BorrowState::Exclusive guard(self.borrow);
        self.inner.set_curpos(pos);
      });
  def_attribute(
      cls, "_color",
      [](PyCCITTG4Parser& self) {
        BorrowState::Shared guard(self.borrow);
        return static_cast<int>(self.inner.color());
      },
      [](PyCCITTG4Parser& self, py::handle value) {
        // The color takes the same -128 to 127 range as the line's values.
        const std::int8_t color = arg_i8(value);
        BorrowState::Exclusive guard(self.borrow);
        self.inner.set_color(color);
      });
}

void register_decoder_class(py::module_& m) {
  py::class_<PyCCITTFaxDecoder>(m, "CCITTFaxDecoder",
                                "CCITTFaxDecoder(width, bytealign=False, reversed=False)\n--\n\n")
      .def(py::init([](py::handle width, py::handle bytealign, py::handle reversed) {
             const std::size_t w = arg_width(width);
             const bool align = arg_bool(bytealign, "bytealign");
             const bool rev = arg_bool(reversed, "reversed");
             return PyCCITTFaxDecoder{CCITTFaxDecoder(w, align, rev), {}};
           }),
           "__init__(self, width, bytealign=False, reversed=False)\n--\n\n", py::arg("width"),
           py::arg("bytealign") = false, py::arg("reversed") = false)
      .def(
          "feedbytes",
          [](PyCCITTFaxDecoder& self, py::handle data) {
            BorrowState::Exclusive guard(self.borrow);
            const Bytes bytes = codec_bytes_arg(data, "CCITTFaxDecoder.feedbytes");
            // The decoder's whole output counts: it is never cleared.
            feed_bounded(self.inner.parser(), bytes, self.inner.output_size(),
                         "CCITTFaxDecoder.feedbytes", [&self](CompletedLine&& line) {
                           self.inner.output_line(line.y, line.bits);
                         });
          },
          "feedbytes(self, data)\n--\n\n", py::arg("data"))
      .def(
          "output_line",
          [](PyCCITTFaxDecoder& self, py::handle y, py::handle bits) {
            // Both arguments are converted before the guard is taken, so a bad y or bad bits leave
            // the output unchanged.
            const std::uint64_t row = arg_u64(y, "y");
            const CCITTLine values = bits_from_py(bits);
            BorrowState::Exclusive guard(self.borrow);
            self.inner.output_line(row, values);
          },
          "output_line(self, y, bits)\n--\n\n", py::arg("y"), py::arg("bits"))
      .def(
          "close",
          [](PyCCITTFaxDecoder& self) {
            // close holds only a shared guard and returns the decoder's output as bytes.
            BorrowState::Shared guard(self.borrow);
            return to_py_bytes(self.inner.close());
          },
          "close(self)\n--\n\n");
}

}  // namespace

void register_ccitt_classes(py::module_& m) {
  register_parser_class(m);
  register_decoder_class(m);
}

}  // namespace veltrin::python
