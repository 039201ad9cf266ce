// The state of the page interpreter and the operators that only change it. The device-facing
// half (PDFPageInterpreter in interpreter.hpp) is a template over the device; everything here is
// compiled once for every device type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "core/interp/device_values.hpp"
#include "core/interp/operand_stack.hpp"
#include "core/interp/page_fonts.hpp"
#include "core/interp/resource_manager.hpp"
#include "core/interp/resources.hpp"
#include "core/limits.hpp"
#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"
#include "core/model/state.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

// What `q` saves and `Q` restores.
struct SavedGraphicsState {
  Matrix ctm;
  PDFTextState textstate;
  PDFGraphicState graphicstate;
};

// The part of the interpreter's state that a form XObject replaces and that is saved around it:
// everything but the page-wide counters, the open forms and the document.
struct InterpreterState {
  std::vector<SavedGraphicsState> gstack;
  Matrix ctm;
  PDFTextState textstate;
  PDFGraphicState graphicstate;
  // At most limits::kMaxPathSegments; path_has_room tells whether more segments fit.
  std::vector<PathSegment> curpath;
  std::optional<Point> current_point;
  // The resources in force, shared with the page or form they belong to; a form that has none
  // of its own shares those of the content invoking it.
  ResourceDicts resources;
  FontMap fontmap;
  XObjectMap xobjmap;
  // Property lists of `resources` already converted for BDC, by name: a stream naming one list
  // over and over converts it once.
  std::unordered_map<std::string, PDFStackDict> named_properties;
  // `q` met while `gstack` was full, not yet matched by `Q`.
  std::size_t gstack_overflow = 0;
};

// A form XObject's identity: its object and generation numbers when the stream carries them,
// else its raw data buffer (a stream read from the file is a slice of it that no other object
// starts at; only deciphered streams get new buffers, and they carry their numbers). Content
// alone would not do: distinct forms often hold the same few bytes ("/Fm0 Do").
struct FormId {
  std::variant<PDFObjRef, SharedBytes> key;
  bool operator==(const FormId& other) const;
};

// A form XObject being run: the name it was invoked by and what it is.
struct OpenForm {
  std::string name;
  FormId id;
};

// The page box and transformation matrix of a page: its media box (or US Letter) under its
// rotation and user unit.
struct PageGeometry {
  Rect box;
  Matrix ctm;
};
PageGeometry page_geometry(const PDFPage& page);

class InterpreterCore : public InterpreterState {
 public:
  explicit InterpreterCore(PDFResourceManager& rsrcmgr) : rsrcmgr(rsrcmgr) {}
  InterpreterCore(const InterpreterCore&) = delete;
  InterpreterCore& operator=(const InterpreterCore&) = delete;

  // Puts `dict` in force, forgetting the fonts and XObjects loaded under the resources before.
  void init_resources(ResourceDicts dict);
  // The font that `Tf` selects by `name` under the resources in force: loaded on first use,
  // through the page run's fonts (and the document's font cache when the resource manager
  // caches); null when the resources hold no usable font of that name.
  std::shared_ptr<const PDFCIDFont> select_font(const std::string& name);
  // The XObject of `name` under the resources in force, loaded on first use; null when there is
  // none.
  SharedStream find_xobject(const std::string& name);

  SavedGraphicsState get_current_state() const {
    return {ctm, textstate.copy(), graphicstate.copy()};
  }
  // Moves the stacks, the path and the maps out (leaving empty ones), copies the rest.
  InterpreterState snapshot_state();
  // Puts every field of `state` back; the caller tells the device of the restored matrix.
  void restore_fields(InterpreterState&& state);
  // State initialisation without the device: empty stacks and path, fresh text and graphics
  // states, the given matrix.
  void reset_state(const Matrix& new_ctm);

  // ---- Graphics state (ops/graphics_state.cpp).
  void do_q(OperandStack& stack);
  // The innermost saved state, removed from the stack; nothing when `Q` restores nothing.
  std::optional<SavedGraphicsState> pop_saved_state();
  // True when a matrix was taken and `ctm` changed.
  bool apply_cm(OperandStack& stack);
  void do_w(OperandStack& stack);
  void do_J(OperandStack& stack);
  void do_j(OperandStack& stack);
  void do_M(OperandStack& stack);
  void do_d(OperandStack& stack);
  void do_ri(OperandStack& stack);
  void do_i(OperandStack& stack);
  void do_gs(OperandStack& stack);

  // ---- Path construction (ops/path.cpp).
  void do_m(OperandStack& stack);
  void do_l(OperandStack& stack);
  void do_c(OperandStack& stack);
  void do_v(OperandStack& stack);
  void do_y(OperandStack& stack);
  void do_h(OperandStack& stack);
  void do_re(OperandStack& stack);
  void do_n(OperandStack& stack);
  // Whether `segments` more segments fit in the current path.
  bool path_has_room(std::size_t segments) const;
  // Empties the path and clears the current point after it was painted.
  void clear_path();

  // ---- Text state and positioning (ops/text.cpp).
  void do_BT(OperandStack& stack);
  void do_Tc(OperandStack& stack);
  void do_Tw(OperandStack& stack);
  void do_Tz(OperandStack& stack);
  void do_TL(OperandStack& stack);
  void do_Tf(OperandStack& stack);
  void do_Tr(OperandStack& stack);
  void do_Ts(OperandStack& stack);
  void do_Td(OperandStack& stack);
  void do_TD(OperandStack& stack);
  void do_Tm(OperandStack& stack);
  void do_T_star(OperandStack& stack);
  void next_line();
  // The operands of `"` (string, character and word spacing), applied; nothing with fewer
  // than three operands.
  std::optional<Bytes> take_doublequote(OperandStack& stack);

  // ---- Colour (ops/color.cpp).
  void do_G(OperandStack& stack);
  void do_g(OperandStack& stack);
  void do_RG(OperandStack& stack);
  void do_rg(OperandStack& stack);
  void do_K(OperandStack& stack);
  void do_k(OperandStack& stack);
  void do_SC(OperandStack& stack);
  void do_SCN(OperandStack& stack);
  void do_sc(OperandStack& stack);
  void do_scn(OperandStack& stack);

  // ---- Fields beside those of InterpreterState.
  PDFResourceManager& rsrcmgr;
  std::size_t inline_image_id = 0;
  std::vector<OpenForm> xobj_stack;
  PDFDocument::Ptr doc;
  // Form XObjects started on the current page.
  std::size_t form_runs = 0;
  // Decoded content run on the current page so far: its content streams and its forms, at most
  // content_limit bytes (streams and forms past it are left out).
  std::size_t content_bytes = 0;
  std::size_t content_limit = limits::kMaxPageContentBytes;
  // The fonts of the current page run.
  PageFonts page_fonts;
};

// The colour of SC, SCN, sc and scn: the numeric operands, bottom to top, as a gray, RGB or
// CMYK colour by their count (1, 3 or 4); nothing for another count.
std::optional<Color> parse_color_components(const OperandStack& stack);

}  // namespace veltrin
