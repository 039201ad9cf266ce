// The Do operator: image XObjects drawn as figures, form XObjects run as nested content with
// their own resources and matrix, the interpreter's state saved around them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/interp/interpreter.hpp"
#include "core/interp/interpreter_core.hpp"
#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"
#include "core/utils/matrix.hpp"

namespace veltrin {

// The first six entries of an array of at least six numbers; the identity otherwise.
Matrix parse_matrix(const PDFObject* object);
// The first four entries of an array of at least four numbers, in the stored order.
std::optional<Rect> parse_bbox(const PDFObject* object);

// When VELTRIN_DEBUG_XOBJ is exactly "1" (read at each call), writes `text`, `name` and
// `suffix` as one line to standard error.
void xobj_debug(std::string_view text, std::string_view name, std::string_view suffix = {});

// What running a form needs, taken from its stream before the interpreter's maps are put aside.
struct FormRun {
  Rect bbox;
  Matrix matrix;
  ResourceDicts resources;
  Bytes data;
  FormId id;
};

FormId form_id(const PDFStream& stream);

// The checks and preparation before a form's content runs, with their diagnostics. Nothing
// when the form is skipped: it is already open on the current path, the forms are nested as
// deep as allowed, the page has used up its form runs, its box is unusable or its data cannot
// be decoded.
std::optional<FormRun> prepare_form_run(InterpreterCore& core, const std::string& name,
                                        const SharedStream& stream);

template <PDFDeviceType D>
void PDFPageInterpreter<D>::do_Do(OperandStack& stack) {
  auto name = stack.pop_name();
  if (!name) return;
  xobj_debug("Do XObject: ", *name);
  const SharedStream stream = find_xobject(*name);
  if (stream == nullptr) return;
  const PDFObject* subtype = stream->get("Subtype");
  if (subtype == nullptr || subtype->name_if() == nullptr) return;
  const std::string& kind = *subtype->name_if();
  if (kind == "Form" && stream->get("BBox") != nullptr) {
    run_form(*name, stream);
  } else if (kind == "Image" && stream->get("Width") != nullptr &&
             stream->get("Height") != nullptr) {
    draw_image(*name, *stream);
  }
}

template <PDFDeviceType D>
void PDFPageInterpreter<D>::run_form(const std::string& name, const SharedStream& stream) {
  std::optional<FormRun> run = prepare_form_run(*this, name, stream);
  if (!run) return;
  InterpreterState saved = snapshot_state();
  xobj_stack.push_back(OpenForm{name, std::move(run->id)});
  device.begin_figure(name, run->bbox, run->matrix);
  std::vector<SharedBytes> streams;
  streams.emplace_back(std::move(run->data));
  render_contents(std::move(run->resources), std::move(streams),
                  mult_matrix(run->matrix, saved.ctm));
  device.end_figure(name);
  xobj_stack.pop_back();
  restore_state(std::move(saved));
}

}  // namespace veltrin
