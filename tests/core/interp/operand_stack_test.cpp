// The operand readers of the operator handlers.
#include "core/interp/operand_stack.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace veltrin {
namespace {

// Tokens are pushed in order, so the last one given is the top of the stack.
OperandStack stack_of(std::vector<PSToken> tokens) {
  OperandStack stack;
  for (PSToken& t : tokens) stack.push(std::move(t));
  return stack;
}

// Integers keep their low 32 bits: 2^32 + 1 gives 1 and 2^31 wraps to the minimum. Reals truncate
// toward zero and saturate at the int32 bounds; NaN gives 0 and infinity gives the maximum.
TEST(OperandStack, PopIntNarrowsIntegersAndSaturatesReals) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    PSToken operand;
    std::optional<std::int32_t> expected;
  };
  const std::vector<Case> cases = {
      {PSToken::integer(4294967297), 1},  // low 32 bits
      {PSToken::integer(-1), -1},
      {PSToken::integer(2147483648), kMin},
      {PSToken::real(4294967297.0), kMax},
      {PSToken::real(3.9), 3},
      {PSToken::real(-3.9), -3},
      {PSToken::real(-1e20), kMin},
      {PSToken::real(std::numeric_limits<double>::quiet_NaN()), 0},
      {PSToken::real(std::numeric_limits<double>::infinity()), kMax},
      {PSToken::literal("x"), std::nullopt},
  };
  for (const Case& c : cases) {
    // The 7 underneath shows that exactly one operand is taken, even when it is a name.
    OperandStack stack = stack_of({PSToken::integer(7), c.operand});
    EXPECT_EQ(stack.pop_int(), c.expected);
    EXPECT_EQ(stack.size(), 1u);  // consumed whatever its kind
  }
  OperandStack empty;
  // An empty stack gives no value.
  EXPECT_EQ(empty.pop_int(), std::nullopt);
}

// Each reader takes the top operand even when its type is wrong, so the operands are read here
// from the last pushed down to the first.
TEST(OperandStack, ScalarReaders) {
  OperandStack stack = stack_of({PSToken::string(Bytes{'a'}), PSToken::literal("F1"),
                                 PSToken::integer(3), PSToken::real(0.5),
                                 PSToken::boolean(true)});
  EXPECT_EQ(stack.pop_number(), std::nullopt);  // a boolean, consumed
  EXPECT_EQ(stack.pop_number(), 0.5);
  EXPECT_EQ(stack.pop_name(), std::nullopt);  // the integer 3
  EXPECT_EQ(stack.pop_name(), "F1");
  EXPECT_EQ(stack.pop_string(), (Bytes{'a'}));
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(stack.pop_number(), std::nullopt);
  // pop_number_or_zero turns a missing operand into 0.0.
  EXPECT_EQ(stack.pop_number_or_zero(), 0.0);
}

// pop_point and pop_matrix check the count first. With fewer than two or six operands they fail
// and leave the stack as it was.
TEST(OperandStack, PointAndMatrixNeedTheirCount) {
  OperandStack one = stack_of({PSToken::integer(1)});
  EXPECT_EQ(one.pop_point(), std::nullopt);
  EXPECT_EQ(one.size(), 1u);  // nothing removed

  OperandStack point = stack_of({PSToken::integer(9), PSToken::integer(1), PSToken::real(2.5)});
  // Only the top two are taken; the 9 below stays.
  EXPECT_EQ(point.pop_point(), (Point{1, 2.5}));
  EXPECT_EQ(point.size(), 1u);

  OperandStack bad_point = stack_of({PSToken::literal("x"), PSToken::integer(2)});
  EXPECT_EQ(bad_point.pop_point(), std::nullopt);

  OperandStack five = stack_of({PSToken::integer(1), PSToken::integer(2), PSToken::integer(3),
                                PSToken::integer(4), PSToken::integer(5)});
  EXPECT_EQ(five.pop_matrix(), std::nullopt);
  EXPECT_EQ(five.size(), 5u);

  std::vector<PSToken> seven;
  for (int i = 1; i <= 7; ++i) seven.push_back(PSToken::integer(i));
  OperandStack m = stack_of(seven);
  // The top six are taken in order as a to f, leaving the 1.
  EXPECT_EQ(m.pop_matrix(), (Matrix{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(m.size(), 1u);

  // The fourth of six is a name: f, e and d are taken, c stops the reader.
  OperandStack named = stack_of({PSToken::integer(1), PSToken::integer(2), PSToken::integer(3),
                                 PSToken::literal("x"), PSToken::integer(5), PSToken::integer(6)});
  // Reading runs from the top down and stops at the name, which is taken too: 6, 5 and x are gone
  // and three remain.
  EXPECT_EQ(named.pop_matrix(), std::nullopt);
  EXPECT_EQ(named.size(), 3u);
}

TEST(OperandStack, ArraysAndTextSequences) {
  // The mixed array holds numbers, a name, a string, a boolean and a nested array.
  const PSToken array(PSTokenArray{PSToken::integer(3), PSToken::literal("x"), PSToken::real(1.5),
                                   PSToken::string(Bytes{'A'}), PSToken::boolean(false),
                                   PSToken(PSTokenArray{PSToken::integer(9)})});
  OperandStack numbers = stack_of({array});
  // pop_array keeps only the numbers.
  EXPECT_EQ(numbers.pop_array(), (std::vector<double>{3, 1.5}));

  OperandStack seq = stack_of({array});
  // pop_text_seq keeps numbers and strings in their order and drops the name, the boolean and the
  // nested array.
  EXPECT_EQ(seq.pop_text_seq(),
            (std::vector<PDFTextSeqItem>{PDFTextSeqItem::number(3), PDFTextSeqItem::number(1.5),
                                         PDFTextSeqItem::bytes(Bytes{'A'})}));

  OperandStack not_array = stack_of({PSToken::string(Bytes{'A'})});
  // A non-array fails but is still consumed.
  EXPECT_EQ(not_array.pop_text_seq(), std::nullopt);
  EXPECT_TRUE(not_array.empty());
  OperandStack not_numbers = stack_of({PSToken::integer(1)});
  EXPECT_EQ(not_numbers.pop_array(), std::nullopt);
}

}  // namespace
}  // namespace veltrin
