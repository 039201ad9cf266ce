/*
 * Holds the device-independent half of the page interpreter: form identity, page geometry,
 * switching resources, and saving or resetting state. init_resources empties the font, XObject and
 * property caches, so select_font and find_xobject only reuse what was loaded under the resources
 * in force. snapshot_state and restore_fields bracket a form run, and reset_state starts one
 * fresh.
 */
#include "core/interp/interpreter_core.hpp"

#include <utility>

#include "core/utils/matrix.hpp"

namespace veltrin {

bool FormId::operator==(const FormId& other) const {
  if (key.index() != other.key.index()) return false;
  if (const auto* ref = std::get_if<PDFObjRef>(&key)) return *ref == std::get<PDFObjRef>(other.key);
  // Buffers compare by identity: equal bytes in two buffers differ unless they share start and
  // length.
  const SharedBytes& a = std::get<SharedBytes>(key);
  const SharedBytes& b = std::get<SharedBytes>(other.key);
  return a.data() == b.data() && a.size() == b.size();
}

PageGeometry page_geometry(const PDFPage& page) {
  const Rect box = page.mediabox.value_or(Rect{0, 0, 612, 792});
  const auto [x0, y0, x1, y1] = box;
  Matrix ctm;
  // Any other rotation, such as 45, keeps the unrotated matrix; a media box starting at (10, 20)
  // then gets translation (-10, -20), moving its corner to the origin.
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

void InterpreterCore::init_resources(ResourceDicts dict) {
  resources = std::move(dict);
  // A null dictionary becomes the shared empty one, so later lookups need no null test.
  if (resources.dict == nullptr) resources.dict = empty_resource_dict();
  named_properties.clear();
  fontmap.clear();
  xobjmap.clear();
}

std::shared_ptr<const PDFCIDFont> InterpreterCore::select_font(const std::string& name) {
  if (auto it = fontmap.find(name); it != fontmap.end()) return it->second;
  // Only names the Font dictionary holds are remembered, so the map stays as small as it is.
  const PDFObject* entry = resources.fonts ? dict_get(*resources.fonts, name) : nullptr;
  if (entry == nullptr) return nullptr;
  auto font = page_fonts.get(*entry, name, resources.fonts, doc.get(), rsrcmgr.caching());
  // A name the Font dictionary holds is kept even when loading yields null, so a broken font is
  // not retried.
  return fontmap.emplace(name, std::move(font)).first->second;
}

SharedStream InterpreterCore::find_xobject(const std::string& name) {
  if (auto it = xobjmap.find(name); it != xobjmap.end()) return it->second;
  if (resources.xobjects == nullptr || dict_get(*resources.xobjects, name) == nullptr) {
    return nullptr;
  }
  return xobjmap.emplace(name, load_xobject(resources, name, doc.get())).first->second;
}

InterpreterState InterpreterCore::snapshot_state() {
  InterpreterState& own = *this;
  // Every field is left default; only these four carry over, so stacks, path, maps and resources
  // start empty.
  InterpreterState state = std::exchange(own, InterpreterState{});
  ctm = state.ctm;
  current_point = state.current_point;
  textstate = state.textstate.copy();
  graphicstate = state.graphicstate.copy();
  return state;
}

void InterpreterCore::restore_fields(InterpreterState&& state) {
  static_cast<InterpreterState&>(*this) = std::move(state);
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
