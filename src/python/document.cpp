#include "python/document.hpp"

#include "python/objects.hpp"
#include "python/parsers.hpp"

namespace veltrin::python {

py::bytes decode_stream_with_py_doc(py::handle doc, const PDFStream& stream) {
  (void)stream;
  throw py::type_error(std::string("doc must be a PDFDocument, not ") + Py_TYPE(doc.ptr())->tp_name);
}

void register_document_group(py::module_& m) {
  // Classes, in their published order (PDFResourceManager, PDFDocument and PDFPage take their
  // places here as they are added).
  register_literal_class(m);
  register_keyword_class(m);
  register_base_parser_class(m);
  register_stack_parser_class(m);
  register_pdf_parser_class(m);
  register_stream_class(m);
  register_number_tree_class(m);
  // Functions.
  register_object_functions(m);
  register_decode_text(m);
  register_isnumber(m);
  register_document_constants(m);
}

}  // namespace veltrin::python
