/*
 * Implements the typed readers declared alongside. Each one pops the top token and converts it,
 * using number_of as the shared Int-or-Real test, so an operand of the wrong kind is still
 * removed. Readers that take several operands pop the last-written one first, because the top of
 * the stack is the rightmost operand. pop_text_seq delegates to pop_text_seq_into, so the clearing
 * and filtering rules live in one place.
 */
#include "core/interp/operand_stack.hpp"

#include "core/utils/saturate.hpp"

namespace veltrin {

namespace {

// This is the one "is it a number" test the readers below share: an Int is converted to double, a
// Real is returned as is, and a token of any other kind gives nothing.
std::optional<double> number_of(const PSToken& token) {
  if (const auto* i = token.int_if()) return static_cast<double>(*i);
  if (const auto* r = token.real_if()) return *r;
  return std::nullopt;
}

}  // namespace

std::optional<PSToken> OperandStack::pop() {
  if (items_.empty()) return std::nullopt;
  // Moved rather than copied, since the slot is removed straight after.
  std::optional<PSToken> top(std::move(items_.back()));
  items_.pop_back();
  return top;
}

std::optional<double> OperandStack::pop_number() {
  if (items_.empty()) return std::nullopt;
  // Converted before pop_back, because the reference to items_.back() is invalid once the slot is
  // removed.
  auto value = number_of(items_.back());
  items_.pop_back();
  return value;
}

std::optional<std::int32_t> OperandStack::pop_int() {
  if (items_.empty()) return std::nullopt;
  std::optional<std::int32_t> value;
  const PSToken& top = items_.back();
  // For example, an Int of 4294967297 gives 1, and 4294967295 gives -1.
  if (const auto* i = top.int_if()) {
    // Modular narrowing: the low 32 bits, read as a signed value.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(*i));
  } else if (const auto* r = top.real_if()) {
    value = saturating_cast<std::int32_t>(*r);
  }
  items_.pop_back();
  return value;
}

std::optional<Bytes> OperandStack::pop_string() {
  auto top = pop();
  if (!top) return std::nullopt;
  // Only a String token, held as Bytes, counts. Its bytes are moved out of the popped token, which
  // this function now owns.
  if (auto* bytes = std::get_if<Bytes>(&top->value())) return std::move(*bytes);
  return std::nullopt;
}

std::optional<std::string> OperandStack::pop_name() {
  auto top = pop();
  if (!top) return std::nullopt;
  if (auto* literal = std::get_if<PSLiteral>(&top->value())) return literal->name();
  return std::nullopt;
}

std::optional<std::vector<double>> OperandStack::pop_array() {
  if (items_.empty()) return std::nullopt;
  std::optional<std::vector<double>> values;
  // A top that is not an Array leaves values empty, so the result is nothing. An Array with no
  // numbers in it gives an empty vector instead.
  if (const auto* array = items_.back().array_if()) {
    values.emplace();
    values->reserve(array->size());
    for (const PSToken& item : *array) {
      if (auto n = number_of(item)) values->push_back(*n);
    }
  }
  items_.pop_back();
  return values;
}

std::optional<Point> OperandStack::pop_point() {
  // The count is checked first, so a short stack loses nothing. Past that check, a non-number x or
  // y is still consumed.
  if (items_.size() < 2) return std::nullopt;
  auto y = pop_number();
  auto x = pop_number();
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

std::optional<Matrix> OperandStack::pop_matrix() {
  if (items_.size() < 6) return std::nullopt;
  double values[6];
  // Filled from index 5 down, because the top holds f. For example, the operands 1 0 0 1 10 20
  // give a=1, d=1, e=10, f=20. An early return leaves the operands below the failed one on the
  // stack.
  for (int i = 5; i >= 0; --i) {
    auto n = pop_number();
    if (!n) return std::nullopt;
    values[i] = *n;
  }
  return Matrix{values[0], values[1], values[2], values[3], values[4], values[5]};
}

std::optional<std::vector<PDFTextSeqItem>> OperandStack::pop_text_seq() {
  std::vector<PDFTextSeqItem> seq;
  if (!pop_text_seq_into(seq)) return std::nullopt;
  return seq;
}

bool OperandStack::pop_text_seq_into(std::vector<PDFTextSeqItem>& seq) {
  seq.clear();
  auto top = pop();
  if (!top) return false;
  auto* array = std::get_if<PSTokenArray>(&top->value());
  if (array == nullptr) return false;
  seq.reserve(array->size());
  // Iterates by non-const reference so that String items can be moved out of the popped array.
  for (PSToken& item : *array) {
    if (auto n = number_of(item)) {
      seq.push_back(PDFTextSeqItem::number(*n));
    } else if (auto* bytes = std::get_if<Bytes>(&item.value())) {
      seq.push_back(PDFTextSeqItem::bytes(std::move(*bytes)));
    }
  }
  return true;
}

}  // namespace veltrin
