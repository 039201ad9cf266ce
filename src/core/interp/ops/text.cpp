// Text state and text positioning. Showing text is left to the device (interpreter.hpp): the
// interpreter never advances the text matrix for shown text itself.
#include <cmath>
#include <utility>

#include "core/interp/interpreter_core.hpp"
#include "core/utils/matrix.hpp"

namespace veltrin {

void InterpreterCore::do_BT(OperandStack& /*stack*/) { textstate.reset(); }

void InterpreterCore::do_Tc(OperandStack& stack) {
  if (auto v = stack.pop_number()) textstate.charspace = *v;
}

void InterpreterCore::do_Tw(OperandStack& stack) {
  if (auto v = stack.pop_number()) textstate.wordspace = *v;
}

void InterpreterCore::do_Tz(OperandStack& stack) {
  if (auto v = stack.pop_number()) textstate.scaling = *v;
}

void InterpreterCore::do_TL(OperandStack& stack) {
  // Stored negated: `T*` then moves by `leading` along the matrix's (c, d) column.
  if (auto v = stack.pop_number()) textstate.leading = -*v;
}

void InterpreterCore::do_Tf(OperandStack& stack) {
  if (stack.size() < 2) return;
  const double size = stack.pop_number().value_or(12.0);
  std::string name = stack.pop_name().value_or(std::string());
  // An unknown name keeps the font in force while the name changes.
  if (auto font = select_font(name)) textstate.font = std::move(font);
  textstate.fontname = std::move(name);
  textstate.fontsize = size;
}

void InterpreterCore::do_Tr(OperandStack& stack) {
  if (auto v = stack.pop_int()) textstate.render = *v;
}

void InterpreterCore::do_Ts(OperandStack& stack) {
  if (auto v = stack.pop_number()) textstate.rise = *v;
}

void InterpreterCore::do_Td(OperandStack& stack) {
  if (auto t = stack.pop_point()) {
    textstate.matrix = translate_matrix(textstate.matrix, *t);
    textstate.linematrix = Point{};
  }
}

void InterpreterCore::do_TD(OperandStack& stack) {
  if (auto t = stack.pop_point()) {
    textstate.matrix = translate_matrix(textstate.matrix, *t);
    textstate.leading = t->y;
    textstate.linematrix = Point{};
  }
}

void InterpreterCore::do_Tm(OperandStack& stack) {
  if (auto m = stack.pop_matrix()) {
    textstate.matrix = *m;
    textstate.linematrix = Point{};
  }
}

void InterpreterCore::do_T_star(OperandStack& /*stack*/) { next_line(); }

void InterpreterCore::next_line() {
  Matrix& m = textstate.matrix;
  m.e = std::fma(textstate.leading, m.c, m.e);
  m.f = std::fma(textstate.leading, m.d, m.f);
  textstate.linematrix = Point{};
}

std::optional<Bytes> InterpreterCore::take_doublequote(OperandStack& stack) {
  if (stack.size() < 3) return std::nullopt;
  Bytes string = stack.pop_string().value_or(Bytes{});
  textstate.charspace = stack.pop_number_or_zero();
  textstate.wordspace = stack.pop_number_or_zero();
  return string;
}

}  // namespace veltrin
