/*
 * Implements the out-of-line parts of PDFObject: the boxed stream, the typed accessors and deep
 * equality. The variant holds a StreamBox rather than a PDFStream, so the variant can be declared
 * before PDFStream is complete. Copying a box copies the whole stream, but its SharedBytes raw
 * data only copies the shared owner pointer, so the bytes stay shared. Accessors turn a variant
 * mismatch into a type error that names the expected kind and the kind found.
 */
#include "core/model/objects.hpp"

#include <algorithm>

namespace veltrin {

StreamBox::StreamBox(PDFStream stream) : ptr_(std::make_unique<PDFStream>(std::move(stream))) {}
StreamBox::StreamBox(const StreamBox& other) : ptr_(std::make_unique<PDFStream>(*other.ptr_)) {}
StreamBox& StreamBox::operator=(const StreamBox& other) {
  // Self-assignment leaves the box untouched; otherwise a fresh copy replaces the old stream,
  // which is then freed.
  if (this != &other) ptr_ = std::make_unique<PDFStream>(*other.ptr_);
  return *this;
}
// Defined here, where PDFStream is complete, because unique_ptr's deleter needs the full type.
StreamBox::~StreamBox() = default;

PDFObject PDFObject::stream(PDFStream s) {
  // Index 8 is the StreamBox alternative, matching the position of Type::Stream.
  return PDFObject(Value(std::in_place_index<8>, StreamBox(std::move(s))));
}

const PDFStream* PDFObject::stream_if() const {
  // get_if yields null for every other alternative, so a non-stream object gives nullptr.
  const auto* box = std::get_if<8>(&value_);
  return box ? &box->get() : nullptr;
}
PDFStream* PDFObject::stream_if() {
  auto* box = std::get_if<8>(&value_);
  return box ? &box->get() : nullptr;
}

const char* PDFObject::type_name(Type t) {
  switch (t) {
    case Type::Null: return "null";
    case Type::Bool: return "bool";
    case Type::Int: return "int";
    case Type::Real: return "real";
    case Type::Name: return "name";
    case Type::String: return "string";
    case Type::Array: return "array";
    case Type::Dict: return "dict";
    case Type::Stream: return "stream";
    case Type::Ref: return "ref";
  }
  // Only a value outside the listed enumerators reaches here.
  return "null";
}

const char* PDFObject::type_name() const { return type_name(type()); }

std::optional<double> PDFObject::number_if() const {
  // Int is checked first; a large int64 such as 2^53+1 rounds to the nearest double, 2^53.
  if (const auto* i = int_if()) return static_cast<double>(*i);
  if (const auto* d = real_if()) return *d;
  return std::nullopt;
}

// Each as_* returns the value on a match and otherwise fails with the expected word and
// type_name(); for example, as_int on a Real reports "int" and "real".
Result<bool> PDFObject::as_bool() const {
  if (const auto* v = bool_if()) return *v;
  return fail(PdfError::type_error("bool", type_name()));
}
Result<std::int64_t> PDFObject::as_int() const {
  if (const auto* v = int_if()) return *v;
  return fail(PdfError::type_error("int", type_name()));
}
Result<double> PDFObject::as_num() const {
  if (auto v = number_if()) return *v;
  return fail(PdfError::type_error("number", type_name()));
}
Result<std::string_view> PDFObject::as_name() const {
  // The view points into this object's string, so it is valid only while the object lives and is
  // unchanged.
  if (const auto* v = name_if()) return std::string_view(*v);
  return fail(PdfError::type_error("name", type_name()));
}
Result<ByteView> PDFObject::as_string() const {
  if (const auto* v = string_if()) return ByteView(*v);
  return fail(PdfError::type_error("string", type_name()));
}
Result<const PDFArray*> PDFObject::as_array() const {
  if (const auto* v = array_if()) return v;
  return fail(PdfError::type_error("array", type_name()));
}
Result<const PDFDict*> PDFObject::as_dict() const {
  if (const auto* v = dict_if()) return v;
  return fail(PdfError::type_error("dict", type_name()));
}
Result<const PDFStream*> PDFObject::as_stream() const {
  if (const auto* v = stream_if()) return v;
  return fail(PdfError::type_error("stream", type_name()));
}
Result<PDFObjRef> PDFObject::as_ref() const {
  if (const auto* v = ref_if()) return *v;
  return fail(PdfError::type_error("ref", type_name()));
}

bool PDFObject::operator==(const PDFObject& other) const {
  // Different alternatives are never equal, so Int 1 and Real 1.0 compare unequal; past this check
  // both sides hold the same alternative, so every dereference below is non-null.
  if (value_.index() != other.value_.index()) return false;
  switch (type()) {
    case Type::Null: return true;
    case Type::Bool: return *bool_if() == *other.bool_if();
    case Type::Int: return *int_if() == *other.int_if();
    // Plain double comparison, so a NaN never equals itself.
    case Type::Real: return *real_if() == *other.real_if();
    case Type::Name: return *name_if() == *other.name_if();
    case Type::String: return *string_if() == *other.string_if();
    case Type::Array: return *array_if() == *other.array_if();
    case Type::Dict: return *dict_if() == *other.dict_if();
    case Type::Stream: return *stream_if() == *other.stream_if();
    case Type::Ref: return *ref_if() == *other.ref_if();
  }
  return false;
}

const PDFObject* PDFStream::get(std::string_view key) const { return dict_get(attrs, key); }

const PDFObject* PDFStream::get_any(std::initializer_list<std::string_view> keys) const {
  for (auto key : keys) {
    if (const auto* v = get(key)) return v;
  }
  return nullptr;
}

bool PDFStream::operator==(const PDFStream& other) const {
  // Raw bytes compare by content, not by owner, so equal bytes held in different buffers still
  // match.
  auto raw = rawdata.view();
  auto other_raw = other.rawdata.view();
  return attrs == other.attrs && std::ranges::equal(raw, other_raw) &&
         rawdata_decrypted == other.rawdata_decrypted && data == other.data &&
         objid == other.objid && genno == other.genno;
}

}  // namespace veltrin
