// The operands collected for one operator, with the readers the operator handlers take them
// through. Every reader removes from the top; an operand of the wrong kind is consumed all the
// same (the stack is emptied after each operator anyway).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/interp/device_values.hpp"
#include "core/model/bytes.hpp"
#include "core/parser/tokenizer.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin {

class OperandStack {
 public:
  void push(PSToken token) { items_.push_back(std::move(token)); }
  // Keeps the capacity: the stack is refilled for every operator.
  void clear() { items_.clear(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const std::vector<PSToken>& items() const { return items_; }
  // The operands themselves, for a reader that puts an operator's operands in all at once.
  std::vector<PSToken>& storage() { return items_; }

  // The top operand, moved out; nothing on an empty stack.
  std::optional<PSToken> pop();

  // An Int as a double, or a Real.
  std::optional<double> pop_number();
  // pop_number with 0.0 for an operand that is not a number (or a missing one).
  double pop_number_or_zero() { return pop_number().value_or(0.0); }
  // An Int keeps its low 32 bits; a Real is truncated toward zero and saturated (NaN gives 0).
  std::optional<std::int32_t> pop_int();
  std::optional<Bytes> pop_string();
  std::optional<std::string> pop_name();
  // The Int and Real items of an Array, as doubles, in order; other items are skipped.
  std::optional<std::vector<double>> pop_array();
  // Nothing, and nothing removed, with fewer than two operands; else y then x are popped and the
  // point is given when both are numbers.
  std::optional<Point> pop_point();
  // Nothing, and nothing removed, with fewer than six operands; else f, e, d, c, b, a are popped
  // until the first that is not a number, and the matrix is given when all six are.
  std::optional<Matrix> pop_matrix();
  // The Int, Real and String items of an Array as a text-showing sequence; other items are
  // left out.
  std::optional<std::vector<PDFTextSeqItem>> pop_text_seq();
  // The same into `out` (its old contents dropped), so that a caller can keep one buffer; false
  // where pop_text_seq gives nothing.
  bool pop_text_seq_into(std::vector<PDFTextSeqItem>& out);

 private:
  std::vector<PSToken> items_;
};

}  // namespace veltrin
