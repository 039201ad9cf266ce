/*
 * Converts a marked-content property list, given either as an inline dictionary token or as a name
 * looked up in the resources' Properties, into device stack values. Each public call builds a
 * fresh StackValueConverter, so the value budget and the reference path are never shared between
 * conversions. from_token and from_object recurse with depth + 1, and from_object hands references
 * to from_ref, which resolves them through the document. props_from_token picks the route and
 * turns any result that is not a dictionary into an empty map.
 */
#include "core/interp/properties.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/limits.hpp"

namespace veltrin {

namespace {

// One conversion of a property list. The values it may produce and its nesting are bounded, so
// shared references cannot expand it exponentially nor deep chains exhaust the stack.
class StackValueConverter {
 public:
  explicit StackValueConverter(const PDFDocument* doc) : doc_(doc) {}

  // Every token, including each array item and dictionary entry, spends one unit through take_one.
  // A child that gets nothing is dropped, so an over-deep or over-budget list comes back
  // truncated. Only a top-level failure, or a keyword, yields nothing.
  std::optional<PDFStackValue> from_token(const PSToken& token, std::size_t depth) {
    if (!take_one(depth)) return std::nullopt;
    switch (token.type()) {
      case PSToken::Type::Int:
        return PDFStackValue::integer(*token.int_if());
      case PSToken::Type::Real:
        return PDFStackValue::real(*token.real_if());
      case PSToken::Type::Bool:
        return PDFStackValue::boolean(*token.bool_if());
      case PSToken::Type::Literal:
        return PDFStackValue::name(token.literal_if()->name());
      case PSToken::Type::String:
        return PDFStackValue::string(*token.string_if());
      case PSToken::Type::Array: {
        PDFStackArray items;
        for (const PSToken& item : *token.array_if()) {
          if (auto v = from_token(item, depth + 1)) items.push_back(std::move(*v));
        }
        return PDFStackValue::array(std::move(items));
      }
      case PSToken::Type::Dict: {
        PDFStackDict entries;
        for (const auto& [key, value] : *token.dict_if()) {
          // insert_or_assign means that if the source yields a key twice, the later value wins.
          if (auto v = from_token(value, depth + 1)) entries.insert_or_assign(key, std::move(*v));
        }
        return PDFStackValue::dict(std::move(entries));
      }
      case PSToken::Type::Keyword:
        return std::nullopt;
    }
    return std::nullopt;
  }

  std::optional<PDFStackValue> from_object(const PDFObject& object, std::size_t depth) {
    if (!take_one(depth)) return std::nullopt;
    switch (object.type()) {
      case PDFObject::Type::Bool:
        return PDFStackValue::boolean(*object.bool_if());
      case PDFObject::Type::Int:
        return PDFStackValue::integer(*object.int_if());
      case PDFObject::Type::Real:
        return PDFStackValue::real(*object.real_if());
      case PDFObject::Type::Name:
        return PDFStackValue::name(*object.name_if());
      case PDFObject::Type::String:
        return PDFStackValue::string(*object.string_if());
      case PDFObject::Type::Array: {
        PDFStackArray items;
        for (const PDFObject& item : *object.array_if()) {
          if (auto v = from_object(item, depth + 1)) items.push_back(std::move(*v));
        }
        return PDFStackValue::array(std::move(items));
      }
      case PDFObject::Type::Dict: {
        PDFStackDict entries;
        for (const auto& [key, value] : *object.dict_if()) {
          if (auto v = from_object(value, depth + 1)) entries.insert_or_assign(key, std::move(*v));
        }
        return PDFStackValue::dict(std::move(entries));
      }
      case PDFObject::Type::Ref:
        // The reference passes its own depth; from_ref checks it and adds one level for the
        // resolved object.
        return from_ref(object, depth);
      case PDFObject::Type::Null:
      case PDFObject::Type::Stream:
        return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  // A reference is not a value of its own: it gives back the budget its check took.
  std::optional<PDFStackValue> from_ref(const PDFObject& object, std::size_t depth) {
    // take_one already counted this reference at the top of from_object, so that unit is given
    // back here. The resolved object then pays for itself. Example: [5 0 R], where 5 resolves to
    // an integer, spends 2 units (array, integer), but the integer sits two levels deep.
    --used_;
    const std::uint32_t objid = object.ref_if()->objid;
    // Only the object number is compared. A sibling that refers to the same object again is not on
    // the path, so it is converted again and spends budget again.
    if (doc_ == nullptr || std::ranges::find(path_, objid) != path_.end()) return std::nullopt;
    auto resolved = doc_->resolve_internal_shared(object);
    if (!resolved) return std::nullopt;
    // Pushed only around the recursive call, so path_ holds just the references enclosing the
    // value being converted.
    path_.push_back(objid);
    auto value = from_object(**resolved, depth + 1);
    path_.pop_back();
    return value;
  }

  bool take_one(std::size_t depth) {
    // A refused value spends nothing; once used_ reaches the cap, every later value is refused.
    if (depth >= limits::kMaxNestingDepth || used_ >= limits::kMaxPropertyValues) return false;
    ++used_;
    return true;
  }

  const PDFDocument* doc_;
  std::size_t used_ = 0;
  std::vector<std::uint32_t> path_;  // references being converted, outermost first
};

// The resources' Properties entry as a dictionary, directly or through a reference.
const PDFDict* properties_dict(const PDFDict& resources, const PDFDocument* doc,
                               SharedObject& holder) {
  const PDFObject* entry = dict_get(resources, "Properties");
  if (entry == nullptr) return nullptr;
  if (const PDFDict* direct = entry->dict_if()) return direct;
  if (!entry->is_ref() || doc == nullptr) return nullptr;
  auto resolved = doc->resolve_internal_shared(*entry);
  if (!resolved) return nullptr;
  // The returned pointer points into holder, so the caller must keep holder alive while it uses
  // the dictionary.
  holder = std::move(*resolved);
  return holder->dict_if();
}

// The map of a converted dictionary; empty for any other result.
PDFStackDict dict_or_empty(std::optional<PDFStackValue> value) {
  if (!value || value->dict_if() == nullptr) return {};
  // The map is moved out of the converted value, not copied.
  return std::get<PDFStackDict>(std::move(*value).take());
}

}  // namespace

std::optional<PDFStackValue> pstoken_to_stackvalue(const PSToken& token) {
  // Without a document; token conversion never reaches from_ref anyway.
  return StackValueConverter(nullptr).from_token(token, 0);
}

std::optional<PDFStackValue> pdfobject_to_stackvalue(const PDFObject& object,
                                                     const PDFDocument* doc) {
  return StackValueConverter(doc).from_object(object, 0);
}

PDFStackDict props_from_token(const PSToken& operand, const PDFDict& resources,
                              const PDFDocument* doc) {
  // An inline dictionary is converted as tokens, so no reference inside it is followed.
  if (operand.dict_if() != nullptr) return dict_or_empty(pstoken_to_stackvalue(operand));
  const PSLiteral* name = operand.literal_if();
  if (name == nullptr) return {};
  SharedObject holder;
  const PDFDict* properties = properties_dict(resources, doc, holder);
  if (properties == nullptr) return {};
  const PDFObject* value = dict_get(*properties, name->name());
  if (value == nullptr) return {};
  // The named entry may itself be a reference; from_object follows it when doc is given.
  return dict_or_empty(pdfobject_to_stackvalue(*value, doc));
}

}  // namespace veltrin
