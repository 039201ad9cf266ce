// KeyF64: a double as a key of maps, groups and sorts in table extraction. Positions that print
// the same must land in one group, so -0.0 and 0.0 are one key, and every NaN is one key placed
// above every number: the order is total, so sorts and ordered maps stay well defined whatever
// a page's coordinates hold.
#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

namespace veltrin::table {

class KeyF64 {
 public:
  constexpr KeyF64() = default;
  constexpr explicit KeyF64(double v) : value_(canonical(v)) {}

  // The value with -0.0 turned into 0.0 and every NaN into one quiet NaN.
  constexpr double value() const { return value_; }

  // An unsigned integer whose order is the key order: negative numbers flip all their bits,
  // the others only the sign bit, which puts the canonical (positive) NaN above +infinity.
  constexpr std::uint64_t ordinal() const {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value_);
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    return (bits & sign) != 0 ? ~bits : bits | sign;
  }

  friend constexpr bool operator==(const KeyF64& a, const KeyF64& b) {
    return a.ordinal() == b.ordinal();
  }
  friend constexpr std::strong_ordering operator<=>(const KeyF64& a, const KeyF64& b) {
    return a.ordinal() <=> b.ordinal();
  }

 private:
  static constexpr double canonical(double v) {
    if (v != v) return std::numeric_limits<double>::quiet_NaN();
    return v == 0.0 ? 0.0 : v;
  }

  double value_ = 0.0;
};

constexpr KeyF64 key_f64(double v) { return KeyF64(v); }

// The float order of table sorts: a before b when a is less, NaN after every number and equal
// to every NaN. Unlike a bare `<`, this is a strict weak ordering.
constexpr bool f64_less(double a, double b) { return key_f64(a) < key_f64(b); }

}  // namespace veltrin::table

template <>
struct std::hash<veltrin::table::KeyF64> {
  std::size_t operator()(const veltrin::table::KeyF64& key) const noexcept {
    // Equal keys have equal ordinals, so the hash agrees with equality. The mix spreads the
    // exponent bits, where nearby coordinates differ least, over the whole word.
    std::uint64_t h = key.ordinal();
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
};
