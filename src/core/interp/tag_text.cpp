/*
 * Builds the text of marked-content tags: an opening tag whose attributes are the properties, each
 * value in its debug form, and a closing tag. Values are rendered recursively by
 * append_stack_value_text, and every dictionary, whether nested or the property list itself, goes
 * through sorted_entries so that keys come out in ascending byte order.
 */
#include "core/interp/tag_text.hpp"

#include <algorithm>
#include <vector>

#include "core/utils/numfmt.hpp"
#include "core/utils/text.hpp"

namespace veltrin {
namespace {

using DictEntry = PDFStackDict::value_type;

// The map's entries ordered by the bytes of their keys, so the output does not depend on how
// the map happens to hash.
std::vector<const DictEntry*> sorted_entries(const PDFStackDict& dict) {
  // The pointers point into `dict` and stay valid only while it is left unchanged; each caller
  // uses them within one loop.
  std::vector<const DictEntry*> entries;
  entries.reserve(dict.size());
  for (const auto& entry : dict) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(),
            [](const DictEntry* a, const DictEntry* b) { return a->first < b->first; });
  return entries;
}

// Writes a string value as its byte numbers, so bytes 101 and 110 give "[101, 110]" and an empty
// string gives "[]".
void append_byte_list(std::string& out, const Bytes& bytes) {
  out += '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out += ", ";
    append_int(out, bytes[i]);
  }
  out += ']';
}

}  // namespace

void append_stack_value_text(std::string& out, const PDFStackValue& value) {
  switch (value.type()) {
    case PDFStackValue::Type::Int:
      out += "Int(";
      append_int(out, *value.int_if());
      break;
    case PDFStackValue::Type::Real:
      out += "Real(";
      append_float_debug(out, *value.real_if());
      break;
    case PDFStackValue::Type::Bool:
      out += "Bool(";
      out += *value.bool_if() ? "true" : "false";
      break;
    case PDFStackValue::Type::Name:
      out += "Name(";
      append_quoted_debug(out, *value.name_if());
      break;
    case PDFStackValue::Type::String:
      out += "String(";
      append_byte_list(out, *value.string_if());
      break;
    // An array adds its own brackets inside the parentheses, so one Int 1 gives "Array([Int(1)])".
    case PDFStackValue::Type::Array: {
      out += "Array([";
      const auto& items = *value.array_if();
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) out += ", ";
        // The recursion goes as deep as the values are nested.
        append_stack_value_text(out, items[i]);
      }
      out += ']';
      break;
    }
    case PDFStackValue::Type::Dict: {
      out += "Dict({";
      bool first = true;
      for (const DictEntry* entry : sorted_entries(*value.dict_if())) {
        if (!first) out += ", ";
        first = false;
        append_quoted_debug(out, entry->first);
        out += ": ";
        append_stack_value_text(out, entry->second);
      }
      out += '}';
      break;
    }
  }
  // This closes the parenthesis that every case above opens after its variant name.
  out += ')';
}

std::string stack_value_text(const PDFStackValue& value) {
  std::string out;
  append_stack_value_text(out, value);
  return out;
}

std::string tag_open_text(const PSLiteral& tag, const PDFStackDict* props) {
  std::string out = "<";
  append_enc(out, tag.name());
  // A null property list gives a bare "<name>".
  if (props) {
    std::string value_text;
    for (const DictEntry* entry : sorted_entries(*props)) {
      // The buffer is reused for each entry, so it must be cleared before the next value is
      // written.
      value_text.clear();
      append_stack_value_text(value_text, entry->second);
      out += ' ';
      append_enc(out, entry->first);
      out += "=\"";
      append_enc(out, value_text);
      out += '"';
    }
  }
  out += '>';
  return out;
}

std::string tag_close_text(const PSLiteral& tag) {
  std::string out = "</";
  append_enc(out, tag.name());
  out += '>';
  return out;
}

}  // namespace veltrin
