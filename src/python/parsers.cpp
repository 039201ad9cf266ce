// PSBaseParser, PSStackParser and PDFParser over the core tokenizer and parsers.
#include "python/parsers.hpp"

#include <optional>

#include "core/parser/parser.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/input.hpp"

namespace veltrin::python {

namespace {

// Each wrapper pairs a core parser with a BorrowState. Methods that advance or move the parser
// hold an Exclusive guard, and methods that only read hold a Shared one.
struct PyPSBaseParser {
  PSBaseParser parser;
  BorrowState borrow;
};

struct PyPSStackParser {
  PSStackParser parser;
  BorrowState borrow;
};

// The input bytes and path are kept here beside the parser, so get_data and get_path can return
// them.
struct PyPDFParser {
  Bytes data;
  std::optional<std::string> path;
  PDFParser parser;
  BorrowState borrow;
};

// The class name picks which PS exception ps_exception builds, and raise_exception throws it.
[[noreturn]] void raise_ps(const char* class_name, const std::string& msg) {
  raise_exception(ps_exception(class_name, msg));
}

// Tokens and stack-parser objects map the same way: (position, value), PSEOF at the end.
py::tuple token_result(TokenResult result) {
  if (!result) raise_ps("PSSyntaxError", result.error().message());
  if (!*result) raise_ps("PSEOF", "Unexpected EOF");
  return py::make_tuple((*result)->pos, pstoken_to_py((*result)->token));
}

}  // namespace

void register_base_parser_class(py::module_& m) {
  py::class_<PyPSBaseParser>(m, "PSBaseParser", "PSBaseParser(fp)\n--\n\nPostScript base parser.")
      .def(py::init([](py::handle fp) {
             // Only the bytes are used here; the PS parsers drop the path.
             auto input = read_bytes_and_path(fp);
             return PyPSBaseParser{PSBaseParser::from_bytes(input.bytes), {}};
           }),
           "__init__(self, fp)\n--\n\n", py::arg("fp"))
      .def(
          "nexttoken",
          [](PyPSBaseParser& self) {
            BorrowState::Exclusive guard(self.borrow);
            return token_result(self.parser.next_token());
          },
          "nexttoken(self)\n--\n\nThe next token as (position, token).")
      .def(
          "tell",
          [](PyPSBaseParser& self) {
            BorrowState::Shared guard(self.borrow);
            return self.parser.tell();
          },
          "tell(self)\n--\n\nThe reading position.")
      .def(
          "seek",
          [](PyPSBaseParser& self, py::handle pos) {
            // The position is converted before the guard is taken, so a value that is not a valid
            // u64 raises without touching the parser.
            const std::uint64_t p = arg_u64(pos, "pos");
            BorrowState::Exclusive guard(self.borrow);
            self.parser.set_pos(p);
          },
          "seek(self, pos)\n--\n\nMove the reading position.", py::arg("pos"));
}

void register_stack_parser_class(py::module_& m) {
  py::class_<PyPSStackParser>(m, "PSStackParser",
                              "PSStackParser(fp)\n--\n\nPostScript stack parser.")
      .def(py::init([](py::handle fp) {
             auto input = read_bytes_and_path(fp);
             return PyPSStackParser{PSStackParser::from_bytes(input.bytes), {}};
           }),
           "__init__(self, fp)\n--\n\n", py::arg("fp"))
      .def(
          "nextobject",
          [](PyPSStackParser& self) {
            BorrowState::Exclusive guard(self.borrow);
            return token_result(self.parser.next_object());
          },
          "nextobject(self)\n--\n\nThe next complete object as (position, object).");
}

void register_pdf_parser_class(py::module_& m) {
  py::class_<PyPDFParser>(m, "PDFParser", "PDFParser(fp)\n--\n\nPDF object parser.")
      .def(py::init([](py::handle fp) {
             auto input = read_bytes_and_path(fp);
             // The parser is built from input.bytes before those bytes are moved into the record,
             // so from_bytes never sees a moved-from value.
             PDFParser parser = PDFParser::from_bytes(input.bytes);
             return PyPDFParser{std::move(input.bytes), std::move(input.path), std::move(parser),
                                {}};
           }),
           "__init__(self, fp)\n--\n\n", py::arg("fp"))
      .def(
          "nextobject",
          [](PyPDFParser& self) {
            BorrowState::Exclusive guard(self.borrow);
            // The position is read before parsing, so the tuple reports where the object began.
            // Unlike token_result, there is no PSEOF case: every failure becomes PSSyntaxError.
            const std::uint64_t pos = self.parser.tell();
            auto obj = self.parser.parse_object();
            if (!obj) raise_ps("PSSyntaxError", obj.error().message());
            return py::make_tuple(pos, pdf_object_to_py_simple(*obj));
          },
          "nextobject(self)\n--\n\nThe next PDF object as (position, object).")
      .def(
          "get_data",
          [](PyPDFParser& self) {
            BorrowState::Shared guard(self.borrow);
            // Reading the stored input does not move the parser, so a Shared guard is enough.
            return to_py_bytes(self.data);
          },
          "get_data(self)\n--\n\nA copy of the whole input.")
      .def(
          "get_path",
          [](PyPDFParser& self) -> py::object {
            BorrowState::Shared guard(self.borrow);
            // The path is None when the input had none.
            if (!self.path) return py::none();
            return py::str(*self.path);
          },
          "get_path(self)\n--\n\nThe file the input came from, or None.");
}

}  // namespace veltrin::python
