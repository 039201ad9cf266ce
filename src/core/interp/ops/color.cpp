// Colour operators. Colour spaces change only through the device-space operators (G, g, RG, rg,
// K, k); CS and cs are not read, and SC/SCN/sc/scn take their colour from the operand count.
#include <utility>
#include <vector>

#include "core/interp/interpreter_core.hpp"

namespace veltrin {

namespace {

// Binds one side of the graphics state, stroke or fill, as its colour and colour space, which the
// device-space operators set together.
struct Side {
  Color& color;
  PDFColorSpace& space;
};

// A missing or non-number operand changes neither the space nor the colour.
void set_gray(OperandStack& stack, Side side) {
  if (auto v = stack.pop_number()) {
    side.space = required_predefined_colorspace("DeviceGray");
    side.color = Color::gray(*v);
  }
}

void set_rgb(OperandStack& stack, Side side) {
  // Once three operands are present, non-numbers read as 0 and blue is popped first. For example,
  // `(x) 0.5 1 RG` gives rgb(0, 0.5, 1).
  if (stack.size() < 3) return;
  const double b = stack.pop_number_or_zero();
  const double g = stack.pop_number_or_zero();
  const double r = stack.pop_number_or_zero();
  side.space = required_predefined_colorspace("DeviceRGB");
  side.color = Color::rgb(r, g, b);
}

void set_cmyk(OperandStack& stack, Side side) {
  // Same as the RGB case with four operands, popped as k, y, m, c; non-numbers read as 0.
  if (stack.size() < 4) return;
  const double k = stack.pop_number_or_zero();
  const double y = stack.pop_number_or_zero();
  const double m = stack.pop_number_or_zero();
  const double c = stack.pop_number_or_zero();
  side.space = required_predefined_colorspace("DeviceCMYK");
  side.color = Color::cmyk(c, m, y, k);
}

// Reads the operands without popping them. A count the parser rejects leaves the colour unchanged,
// and the colour space is never touched here.
void set_components(const OperandStack& stack, Color& color) {
  if (auto parsed = parse_color_components(stack)) color = std::move(*parsed);
}

}  // namespace

std::optional<Color> parse_color_components(const OperandStack& stack) {
  std::vector<double> values;
  // Every operand is scanned and non-numbers are skipped, so a trailing name does not change the
  // count. For example, `0.2 0.4 0.6 /P0 scn` gives rgb(0.2, 0.4, 0.6).
  for (const PSToken& token : stack.items()) {
    if (const auto* i = token.int_if()) {
      values.push_back(static_cast<double>(*i));
    } else if (const auto* r = token.real_if()) {
      values.push_back(*r);
    }
  }
  // Only 1, 3 or 4 numbers map to a colour (gray, rgb or cmyk). A count of 0, 2, 5 or more gives
  // nothing.
  switch (values.size()) {
    case 1:
      return Color::gray(values[0]);
    case 3:
      return Color::rgb(values[0], values[1], values[2]);
    case 4:
      return Color::cmyk(values[0], values[1], values[2], values[3]);
    default:
      return std::nullopt;
  }
}

// Upper-case operators set the stroking side (scolor, scs); lower-case ones set the non-stroking
// side (ncolor, ncs).
void InterpreterCore::do_G(OperandStack& stack) {
  set_gray(stack, {graphicstate.scolor, graphicstate.scs});
}
void InterpreterCore::do_g(OperandStack& stack) {
  set_gray(stack, {graphicstate.ncolor, graphicstate.ncs});
}
void InterpreterCore::do_RG(OperandStack& stack) {
  set_rgb(stack, {graphicstate.scolor, graphicstate.scs});
}
void InterpreterCore::do_rg(OperandStack& stack) {
  set_rgb(stack, {graphicstate.ncolor, graphicstate.ncs});
}
void InterpreterCore::do_K(OperandStack& stack) {
  set_cmyk(stack, {graphicstate.scolor, graphicstate.scs});
}
void InterpreterCore::do_k(OperandStack& stack) {
  set_cmyk(stack, {graphicstate.ncolor, graphicstate.ncs});
}
// These set only the colour; the matching colour space keeps whatever the device-space operators
// last set.
void InterpreterCore::do_SC(OperandStack& stack) { set_components(stack, graphicstate.scolor); }
void InterpreterCore::do_SCN(OperandStack& stack) { set_components(stack, graphicstate.scolor); }
void InterpreterCore::do_sc(OperandStack& stack) { set_components(stack, graphicstate.ncolor); }
void InterpreterCore::do_scn(OperandStack& stack) { set_components(stack, graphicstate.ncolor); }

}  // namespace veltrin
