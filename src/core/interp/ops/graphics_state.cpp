// Graphics-state operators: saving and restoring the state, the transformation matrix and the
// line style. The extended graphics state (gs) is not read.
#include <cmath>
#include <utility>

#include "core/interp/interpreter_core.hpp"
#include "core/limits.hpp"
#include "core/utils/matrix.hpp"

namespace veltrin {

void InterpreterCore::do_q(OperandStack& /*stack*/) {
  // Past the bound, a `q` only counts, so that content repeating `q` cannot copy the state
  // without end; the matching `Q` uncounts it.
  if (gstack.size() >= limits::kMaxGraphicsStateDepth) {
    ++gstack_overflow;
    return;
  }
  gstack.push_back(get_current_state());
}

std::optional<SavedGraphicsState> InterpreterCore::pop_saved_state() {
  if (gstack_overflow > 0) {
    --gstack_overflow;
    return std::nullopt;
  }
  if (gstack.empty()) return std::nullopt;
  std::optional<SavedGraphicsState> saved(std::move(gstack.back()));
  gstack.pop_back();
  return saved;
}

bool InterpreterCore::apply_cm(OperandStack& stack) {
  auto m = stack.pop_matrix();
  if (!m) return false;
  ctm = mult_matrix(*m, ctm);
  return true;
}

void InterpreterCore::do_w(OperandStack& stack) {
  // Scaled once by the matrix in force now; a later `cm` leaves it alone.
  if (auto width = stack.pop_number()) {
    graphicstate.linewidth = *width * std::sqrt(ctm.a * ctm.a + ctm.b * ctm.b);
  }
}

void InterpreterCore::do_J(OperandStack& stack) {
  if (auto cap = stack.pop_int()) graphicstate.linecap = *cap;
}

void InterpreterCore::do_j(OperandStack& stack) {
  if (auto join = stack.pop_int()) graphicstate.linejoin = *join;
}

void InterpreterCore::do_M(OperandStack& stack) {
  if (auto limit = stack.pop_number()) graphicstate.miterlimit = *limit;
}

void InterpreterCore::do_d(OperandStack& stack) {
  if (stack.size() < 2) return;
  const double phase = stack.pop_number_or_zero();
  auto array = stack.pop_array();
  graphicstate.dash = PDFDash{array ? std::move(*array) : std::vector<double>{}, phase};
}

void InterpreterCore::do_ri(OperandStack& stack) {
  if (auto intent = stack.pop_name()) graphicstate.intent = std::move(*intent);
}

void InterpreterCore::do_i(OperandStack& stack) {
  if (auto flatness = stack.pop_number()) graphicstate.flatness = *flatness;
}

void InterpreterCore::do_gs(OperandStack& stack) { stack.pop_name(); }

}  // namespace veltrin
