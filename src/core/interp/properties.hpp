// Marked-content property lists: a BDC operand (an inline dictionary, or the name of an entry of
// the resources' Properties) converted to the values the device receives.
#pragma once

#include <optional>

#include "core/document/catalog.hpp"
#include "core/interp/device_values.hpp"
#include "core/model/objects.hpp"
#include "core/parser/tokenizer.hpp"

namespace veltrin {

// The properties of a BDC operand: the converted entries of an inline dictionary, or of the
// dictionary a name stands for in `resources`' Properties; empty for anything else or anything
// that cannot be found. With no document, no reference is followed.
PDFStackDict props_from_token(const PSToken& operand, const PDFDict& resources,
                              const PDFDocument* doc);

// One value converted; nothing for a keyword, or once the list's value budget is spent.
// Entries and items that convert to nothing are left out of their dictionary or array.
std::optional<PDFStackValue> pstoken_to_stackvalue(const PSToken& token);
// Nothing for null and streams. References are followed, except one already being converted on
// the current path, which gives nothing (a loop ends there).
std::optional<PDFStackValue> pdfobject_to_stackvalue(const PDFObject& object,
                                                     const PDFDocument* doc);

}  // namespace veltrin
