#include "core/interp/interpreter_core.hpp"

#include <utility>

#include "core/utils/matrix.hpp"

namespace veltrin {

bool FormId::operator==(const FormId& other) const {
  if (key.index() != other.key.index()) return false;
  if (const auto* ref = std::get_if<PDFObjRef>(&key)) return *ref == std::get<PDFObjRef>(other.key);
  const SharedBytes& a = std::get<SharedBytes>(key);
  const SharedBytes& b = std::get<SharedBytes>(other.key);
  return a.data() == b.data() && a.size() == b.size();
}

PageGeometry page_geometry(const PDFPage& page) {
  const Rect box = page.mediabox.value_or(Rect{0, 0, 612, 792});
  const auto [x0, y0, x1, y1] = box;
  Matrix ctm;
  switch (page.rotate) {
    case 90:
      ctm = Matrix{0, -1, 1, 0, -y0, x1};
      break;
    case 180:
      ctm = Matrix{-1, 0, 0, -1, x1, y1};
      break;
    case 270:
      ctm = Matrix{0, 1, -1, 0, y1, -x0};
      break;
    default:
      ctm = Matrix{1, 0, 0, 1, -x0, -y0};
      break;
  }
  const double u = page.user_unit;
  if (u != 1.0) ctm = mult_matrix(Matrix{u, 0, 0, u, 0, 0}, ctm);
  return {box, ctm};
}

void InterpreterCore::init_resources(const PDFDict& dict) {
  LoadedResources loaded = load_resources(dict, doc.get(), rsrcmgr.caching());
  resources = std::move(loaded.resources);
  fontmap = std::move(loaded.fontmap);
  xobjmap = std::move(loaded.xobjmap);
}

InterpreterState InterpreterCore::snapshot_state() {
  InterpreterState state;
  state.gstack = std::exchange(gstack, {});
  state.ctm = ctm;
  state.textstate = textstate.copy();
  state.graphicstate = graphicstate.copy();
  state.curpath = std::exchange(curpath, {});
  state.current_point = current_point;
  state.fontmap = std::exchange(fontmap, {});
  state.resources = std::exchange(resources, {});
  state.xobjmap = std::exchange(xobjmap, {});
  state.gstack_overflow = std::exchange(gstack_overflow, 0);
  return state;
}

void InterpreterCore::restore_fields(InterpreterState&& state) {
  gstack = std::move(state.gstack);
  ctm = state.ctm;
  textstate = std::move(state.textstate);
  graphicstate = std::move(state.graphicstate);
  curpath = std::move(state.curpath);
  current_point = state.current_point;
  fontmap = std::move(state.fontmap);
  resources = std::move(state.resources);
  xobjmap = std::move(state.xobjmap);
  gstack_overflow = state.gstack_overflow;
}

void InterpreterCore::reset_state(const Matrix& new_ctm) {
  gstack.clear();
  gstack_overflow = 0;
  ctm = new_ctm;
  textstate = PDFTextState();
  graphicstate = PDFGraphicState();
  curpath.clear();
  current_point.reset();
}

}  // namespace veltrin
