// The values the interpreter builds for its device: path segments, the items of a text-showing
// sequence, and marked-content property values.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/model/bytes.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// One segment of a path, in the user space that was current when it was added: the device
// applies the matrix it last received through set_ctm.
class PathSegment {
 public:
  struct MoveTo {
    double x = 0.0, y = 0.0;
    bool operator==(const MoveTo&) const = default;
  };
  struct LineTo {
    double x = 0.0, y = 0.0;
    bool operator==(const LineTo&) const = default;
  };
  // Cubic Bézier curve: control points (x1, y1) and (x2, y2), end point (x3, y3).
  struct CurveTo {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0;
    bool operator==(const CurveTo&) const = default;
  };
  struct ClosePath {
    bool operator==(const ClosePath&) const = default;
  };

  enum class Kind : std::uint8_t { MoveTo, LineTo, CurveTo, ClosePath };
  using Value = std::variant<MoveTo, LineTo, CurveTo, ClosePath>;

  PathSegment(Value v) : value_(v) {}  // NOLINT: a segment is built from its variant

  static PathSegment move_to(double x, double y) { return Value(MoveTo{x, y}); }
  static PathSegment line_to(double x, double y) { return Value(LineTo{x, y}); }
  static PathSegment curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
    return Value(CurveTo{x1, y1, x2, y2, x3, y3});
  }
  static PathSegment close_path() { return Value(ClosePath{}); }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const Value& value() const { return value_; }
  template <typename T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }

  bool operator==(const PathSegment&) const = default;

 private:
  Value value_;
};

// One element of a text-showing sequence: a position adjustment from a TJ array, or the bytes
// of a string, which the device decodes with the current font.
class PDFTextSeqItem {
 public:
  enum class Kind : std::uint8_t { Number, Bytes };

  static PDFTextSeqItem number(double n) {
    return PDFTextSeqItem(Value(std::in_place_index<0>, n));
  }
  static PDFTextSeqItem bytes(Bytes b) {
    return PDFTextSeqItem(Value(std::in_place_index<1>, std::move(b)));
  }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const double* number_if() const { return std::get_if<0>(&value_); }
  const Bytes* bytes_if() const { return std::get_if<1>(&value_); }

  bool operator==(const PDFTextSeqItem&) const = default;

 private:
  using Value = std::variant<double, Bytes>;
  explicit PDFTextSeqItem(Value v) : value_(std::move(v)) {}
  Value value_;
};

class PDFStackValue;
using PDFStackArray = std::vector<PDFStackValue>;
using PDFStackDict = std::unordered_map<std::string, PDFStackValue, TextHash, std::equal_to<>>;

// The value of a marked-content property. Its nesting comes from content or resources whose
// depth the interpreter bounds, so copies, comparisons and text forms may recurse.
class PDFStackValue {
 public:
  // The variant order.
  enum class Type : std::uint8_t { Int, Real, Bool, Name, String, Array, Dict };
  using Value =
      std::variant<std::int64_t, double, bool, std::string, Bytes, PDFStackArray, PDFStackDict>;

  static PDFStackValue integer(std::int64_t i) { return Value(std::in_place_index<0>, i); }
  static PDFStackValue real(double d) { return Value(std::in_place_index<1>, d); }
  static PDFStackValue boolean(bool b) { return Value(std::in_place_index<2>, b); }
  static PDFStackValue name(std::string n) { return Value(std::in_place_index<3>, std::move(n)); }
  static PDFStackValue string(Bytes b) { return Value(std::in_place_index<4>, std::move(b)); }
  static PDFStackValue array(PDFStackArray a) {
    return Value(std::in_place_index<5>, std::move(a));
  }
  static PDFStackValue dict(PDFStackDict d) { return Value(std::in_place_index<6>, std::move(d)); }

  PDFStackValue(Value v) : value_(std::move(v)) {}  // NOLINT: built from its payload

  Type type() const { return static_cast<Type>(value_.index()); }
  const Value& value() const { return value_; }
  // The payload moved out, for a caller that unwraps a value it built.
  Value take() && { return std::move(value_); }

  const std::int64_t* int_if() const { return std::get_if<0>(&value_); }
  const double* real_if() const { return std::get_if<1>(&value_); }
  const bool* bool_if() const { return std::get_if<2>(&value_); }
  const std::string* name_if() const { return std::get_if<3>(&value_); }
  const Bytes* string_if() const { return std::get_if<4>(&value_); }
  const PDFStackArray* array_if() const { return std::get_if<5>(&value_); }
  const PDFStackDict* dict_if() const { return std::get_if<6>(&value_); }

  bool operator==(const PDFStackValue&) const = default;

 private:
  Value value_;
};

}  // namespace veltrin
