// PDF object values: plain data, deep-copied, with typed accessors that report the kind met.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/error/error.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

struct PDFObjRef {
  std::uint32_t objid = 0;
  std::uint32_t genno = 0;
  bool operator==(const PDFObjRef&) const = default;
};

class PDFObject;
struct PDFStream;

// Hash for string keys that also accepts string views, so lookups by literal never allocate.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

using PDFArray = std::vector<PDFObject>;
using PDFDict = std::unordered_map<std::string, PDFObject, TextHash, std::equal_to<>>;

// Owns a stream through a pointer and copies it deeply (the raw bytes stay shared).
class StreamBox {
 public:
  explicit StreamBox(PDFStream stream);
  StreamBox(const StreamBox& other);
  StreamBox& operator=(const StreamBox& other);
  StreamBox(StreamBox&&) noexcept = default;
  StreamBox& operator=(StreamBox&&) noexcept = default;
  ~StreamBox();

  const PDFStream& get() const { return *ptr_; }
  PDFStream& get() { return *ptr_; }

 private:
  std::unique_ptr<PDFStream> ptr_;
};

class PDFObject {
 public:
  // The variant order is the declaration order of the kinds; `type()` indexes it.
  enum class Type : std::uint8_t { Null, Bool, Int, Real, Name, String, Array, Dict, Stream, Ref };

  PDFObject() = default;
  static PDFObject null() { return PDFObject(); }
  static PDFObject boolean(bool b) { return PDFObject(Value(std::in_place_index<1>, b)); }
  static PDFObject integer(std::int64_t i) { return PDFObject(Value(std::in_place_index<2>, i)); }
  static PDFObject real(double d) { return PDFObject(Value(std::in_place_index<3>, d)); }
  static PDFObject name(std::string n) {
    return PDFObject(Value(std::in_place_index<4>, std::move(n)));
  }
  static PDFObject string(Bytes s) { return PDFObject(Value(std::in_place_index<5>, std::move(s))); }
  static PDFObject string(std::string_view s) {
    return string(Bytes(s.begin(), s.end()));
  }
  static PDFObject array(PDFArray a) {
    return PDFObject(Value(std::in_place_index<6>, std::move(a)));
  }
  static PDFObject dict(PDFDict d) { return PDFObject(Value(std::in_place_index<7>, std::move(d))); }
  static PDFObject stream(PDFStream s);
  static PDFObject ref(std::uint32_t objid, std::uint32_t genno) {
    return PDFObject(Value(std::in_place_index<9>, PDFObjRef{objid, genno}));
  }
  static PDFObject ref(PDFObjRef r) { return PDFObject(Value(std::in_place_index<9>, r)); }

  Type type() const { return static_cast<Type>(value_.index()); }
  // "null", "bool", "int", "real", "name", "string", "array", "dict", "stream" or "ref".
  const char* type_name() const;
  static const char* type_name(Type t);

  bool is_null() const { return type() == Type::Null; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_int() const { return type() == Type::Int; }
  bool is_real() const { return type() == Type::Real; }
  bool is_number() const { return is_int() || is_real(); }
  bool is_name() const { return type() == Type::Name; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_dict() const { return type() == Type::Dict; }
  bool is_stream() const { return type() == Type::Stream; }
  bool is_ref() const { return type() == Type::Ref; }

  // Typed accessors: each fails with a TypeError naming the expected word and the type met.
  Result<bool> as_bool() const;
  Result<std::int64_t> as_int() const;  // a Real is refused
  Result<double> as_num() const;        // Int converts to the nearest double
  Result<std::string_view> as_name() const;
  Result<ByteView> as_string() const;
  Result<const PDFArray*> as_array() const;
  Result<const PDFDict*> as_dict() const;  // a Stream is refused: use its attrs
  Result<const PDFStream*> as_stream() const;
  Result<PDFObjRef> as_ref() const;

  // Unchecked views for lenient readers: null when the variant differs.
  const bool* bool_if() const { return std::get_if<1>(&value_); }
  const std::int64_t* int_if() const { return std::get_if<2>(&value_); }
  const double* real_if() const { return std::get_if<3>(&value_); }
  const std::string* name_if() const { return std::get_if<4>(&value_); }
  const Bytes* string_if() const { return std::get_if<5>(&value_); }
  const PDFArray* array_if() const { return std::get_if<6>(&value_); }
  PDFArray* array_if() { return std::get_if<6>(&value_); }
  const PDFDict* dict_if() const { return std::get_if<7>(&value_); }
  PDFDict* dict_if() { return std::get_if<7>(&value_); }
  const PDFStream* stream_if() const;
  PDFStream* stream_if();
  const PDFObjRef* ref_if() const { return std::get_if<9>(&value_); }
  // The number of an Int or Real, as a double.
  std::optional<double> number_if() const;

  // Deep comparison; reals compare as doubles, dictionaries regardless of order, streams by
  // dictionary, bytes, decoded data, flag and numbers.
  bool operator==(const PDFObject& other) const;

 private:
  using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes,
                             PDFArray, PDFDict, StreamBox, PDFObjRef>;
  explicit PDFObject(Value v) : value_(std::move(v)) {}
  Value value_;
};

struct PDFStream {
  PDFDict attrs;
  SharedBytes rawdata;
  bool rawdata_decrypted = false;
  std::optional<Bytes> data;
  std::optional<std::uint32_t> objid;
  std::optional<std::uint32_t> genno;

  PDFStream() = default;
  PDFStream(PDFDict attrs_in, Bytes&& raw) : attrs(std::move(attrs_in)), rawdata(std::move(raw)) {}
  PDFStream(PDFDict attrs_in, SharedBytes raw)
      : attrs(std::move(attrs_in)), rawdata(std::move(raw)) {}

  // The stored value, with no resolution of references.
  const PDFObject* get(std::string_view key) const;
  // The value of the first key present, in the order given (a long key and its abbreviation).
  const PDFObject* get_any(std::initializer_list<std::string_view> keys) const;
  ByteView get_rawdata() const { return rawdata.view(); }
  // The decoded bytes when present, the raw bytes otherwise; never decodes by itself.
  ByteView get_data() const { return data ? ByteView(*data) : rawdata.view(); }
  void set_objid(std::uint32_t id, std::uint32_t gen) {
    objid = id;
    genno = gen;
  }
  void set_rawdata_decrypted(Bytes&& bytes) {
    rawdata = SharedBytes(std::move(bytes));
    rawdata_decrypted = true;
    data.reset();
  }

  bool operator==(const PDFStream& other) const;
};

// Lookup helpers for dictionaries: the stored value or null, no resolution.
inline const PDFObject* dict_get(const PDFDict& d, std::string_view key) {
  auto it = d.find(key);
  return it == d.end() ? nullptr : &it->second;
}

}  // namespace veltrin
