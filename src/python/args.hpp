// Argument conversion for every Python entry point: one place decides which Python values a
// parameter accepts and how a refusal reads. A wrong kind raises TypeError naming the parameter;
// an integer out of range raises OverflowError; a bool parameter takes only bool.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace veltrin::python {

namespace py = pybind11;

[[noreturn]] void raise_type_error(const char* param, const char* expected, py::handle got);
[[noreturn]] void raise_overflow(const char* param, const char* range);

bool arg_bool(py::handle value, const char* param);
// A bool or a NumPy boolean (the module never imports NumPy: its booleans are known by type name).
bool arg_bool_like(py::handle value, const char* param);
std::string arg_str(py::handle value, const char* param);
// A float, or anything Python converts to one (an integer, an object with __float__).
double arg_double(py::handle value, const char* param);

// An integer (anything with __index__, but never a float) within [lo, hi].
std::int64_t arg_int_in(py::handle value, const char* param, std::int64_t lo, std::int64_t hi,
                        const char* range);

inline std::int64_t arg_i64(py::handle value, const char* param) {
  return arg_int_in(value, param, std::numeric_limits<std::int64_t>::min(),
                    std::numeric_limits<std::int64_t>::max(), "a signed 64-bit integer");
}
inline std::int32_t arg_i32(py::handle value, const char* param) {
  using Limits = std::numeric_limits<std::int32_t>;
  return static_cast<std::int32_t>(
      arg_int_in(value, param, Limits::min(), Limits::max(), "a signed 32-bit integer"));
}
inline std::uint32_t arg_u32(py::handle value, const char* param) {
  return static_cast<std::uint32_t>(
      arg_int_in(value, param, 0, 4294967295LL, "between 0 and 4294967295"));
}
// Unsigned counts and positions.
std::uint64_t arg_u64(py::handle value, const char* param);

// A page selection: None (every page), or a sequence other than a str of non-negative integers,
// 0-based page positions, kept in the order given.
std::optional<std::vector<std::size_t>> arg_page_numbers(py::handle value,
                                                         const char* param = "page_numbers");

// Fixed-size numeric arguments (matrices, points, boxes) are tuples of exactly that many items
// that convert to floats; a list or a tuple of another length is refused.
bool read_float_tuple(py::handle value, double* out, std::size_t n);
[[noreturn]] void raise_float_tuple_error(const char* param, std::size_t n, py::handle got);

template <std::size_t N>
std::optional<std::array<double, N>> float_tuple(py::handle value) {
  std::array<double, N> out{};
  if (!read_float_tuple(value, out.data(), N)) return std::nullopt;
  return out;
}
// TypeError naming the parameter when the value is no such tuple.
template <std::size_t N>
std::array<double, N> arg_float_tuple(py::handle value, const char* param) {
  std::array<double, N> out{};
  if (!read_float_tuple(value, out.data(), N)) raise_float_tuple_error(param, N, value);
  return out;
}

// Exclusive or shared use of an object whose methods must not overlap (a parser that is in the
// middle of a call and is entered again from another thread or from a callback).
class BorrowState {
 public:
  class Exclusive {
   public:
    explicit Exclusive(BorrowState& state);
    ~Exclusive() { state_.exclusive_ = false; }
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;

   private:
    BorrowState& state_;
  };
  class Shared {
   public:
    explicit Shared(BorrowState& state);
    ~Shared() { --state_.readers_; }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

   private:
    BorrowState& state_;
  };

 private:
  bool exclusive_ = false;
  int readers_ = 0;
};

}  // namespace veltrin::python
