// The text the tag-writing device writes: opening and closing tags of marked content, with the
// property list as attributes in the debug form of each value.
#pragma once

#include <string>

#include "core/interp/device_values.hpp"
#include "core/parser/tokenizer.hpp"

namespace veltrin {

// The value's variant name and its payload in parentheses: Int(3), Real(2.0), Bool(true),
// Name("Span"), String([101, 110]), Array([Int(1), Real(0.5)]), Dict({"A": Int(1)}). Dictionary
// entries are written in ascending byte order of their keys.
void append_stack_value_text(std::string& out, const PDFStackValue& value);
std::string stack_value_text(const PDFStackValue& value);

// "<" + name + attributes + ">", each attribute ` key="value"` with keys in ascending byte order
// and key, value and name escaped for XML.
std::string tag_open_text(const PSLiteral& tag, const PDFStackDict* props);
// "</" + name + ">", the name escaped for XML.
std::string tag_close_text(const PSLiteral& tag);

}  // namespace veltrin
