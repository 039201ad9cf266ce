// Path construction. Coordinates are kept as the operands give them, in user space: the device
// maps them with the matrix it last received.
#include "core/interp/interpreter_core.hpp"
#include "core/limits.hpp"

namespace veltrin {

// True when `segments` more segments fit under kMaxPathSegments. Callers that would pass the limit
// drop the whole operator, never part of it.
bool InterpreterCore::path_has_room(std::size_t segments) const {
  return curpath.size() + segments <= limits::kMaxPathSegments;
}

void InterpreterCore::do_m(OperandStack& stack) {
  // The operands are consumed even when the path is full, but in that case current_point does not
  // move.
  if (auto p = stack.pop_point()) {
    if (!path_has_room(1)) return;
    curpath.push_back(PathSegment::move_to(p->x, p->y));
    current_point = *p;
  }
}

void InterpreterCore::do_l(OperandStack& stack) {
  if (auto p = stack.pop_point()) {
    if (!path_has_room(1)) return;
    curpath.push_back(PathSegment::line_to(p->x, p->y));
    current_point = *p;
  }
}

void InterpreterCore::do_c(OperandStack& stack) {
  // Pops y3, x3, y2, x2, y1, x1 in that order; a non-number reads as 0.
  if (stack.size() < 6) return;
  const double y3 = stack.pop_number_or_zero(), x3 = stack.pop_number_or_zero();
  const double y2 = stack.pop_number_or_zero(), x2 = stack.pop_number_or_zero();
  const double y1 = stack.pop_number_or_zero(), x1 = stack.pop_number_or_zero();
  if (!path_has_room(1)) return;
  curpath.push_back(PathSegment::curve_to(x1, y1, x2, y2, x3, y3));
  current_point = Point{x3, y3};
}

void InterpreterCore::do_v(OperandStack& stack) {
  if (stack.size() < 4) return;
  const double y3 = stack.pop_number_or_zero(), x3 = stack.pop_number_or_zero();
  const double y2 = stack.pop_number_or_zero(), x2 = stack.pop_number_or_zero();
  // The first control point is the current point. With none, such as after `n` or at the start, a
  // default Point{} is used.
  const Point p0 = current_point.value_or(Point{});
  if (!path_has_room(1)) return;
  curpath.push_back(PathSegment::curve_to(p0.x, p0.y, x2, y2, x3, y3));
  current_point = Point{x3, y3};
}

void InterpreterCore::do_y(OperandStack& stack) {
  if (stack.size() < 4) return;
  const double y3 = stack.pop_number_or_zero(), x3 = stack.pop_number_or_zero();
  const double y1 = stack.pop_number_or_zero(), x1 = stack.pop_number_or_zero();
  if (!path_has_room(1)) return;
  // The second control point coincides with the end point (x3, y3).
  curpath.push_back(PathSegment::curve_to(x1, y1, x3, y3, x3, y3));
  current_point = Point{x3, y3};
}

// Leaves current_point where it was.
void InterpreterCore::do_h(OperandStack& /*stack*/) {
  if (path_has_room(1)) curpath.push_back(PathSegment::close_path());
}

void InterpreterCore::do_re(OperandStack& stack) {
  if (stack.size() < 4) return;
  const double h = stack.pop_number_or_zero(), w = stack.pop_number_or_zero();
  const double y = stack.pop_number_or_zero(), x = stack.pop_number_or_zero();
  // All five segments go in or none do, so a rectangle is never cut short. For example, `10 20 30
  // 40 re` gives corners (10,20), (40,20), (40,60) and (10,60).
  if (!path_has_room(5)) return;
  curpath.push_back(PathSegment::move_to(x, y));
  curpath.push_back(PathSegment::line_to(x + w, y));
  curpath.push_back(PathSegment::line_to(x + w, y + h));
  curpath.push_back(PathSegment::line_to(x, y + h));
  curpath.push_back(PathSegment::close_path());
  // The current point ends at the rectangle's starting corner.
  current_point = Point{x, y};
}

void InterpreterCore::do_n(OperandStack& /*stack*/) { clear_path(); }

// Also forgets the current point, so a following `v` starts from the default point.
void InterpreterCore::clear_path() {
  curpath.clear();
  current_point.reset();
}

}  // namespace veltrin
