// Text in display order. Characters are stored in content-stream (logical) order; whatever
// hands text out puts each line into visual order with the Unicode bidirectional algorithm and
// then folds Arabic presentation forms back to plain letters. Text is UTF-8. Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace veltrin {

// Each line (cut after every "\n") in visual order, the line feeds kept. A line's paragraph
// direction comes from its first strong character; other paragraph separators (CR, U+001C to
// U+001E, U+0085, U+2029) split a line into paragraphs that are reordered one by one.
// Nothing is mirrored, no character is removed or inserted. Bytes that are not UTF-8 are
// kept, each ill-formed sequence counting as one neutral character.
std::string reorder_text_per_line(std::string_view text);

// False when no character of the text can move: it has no right-to-left letter, no Arabic
// number and no directional formatting character, so every paragraph is left to right at one
// level and the text is its own display order (reorder_text_per_line gives it back unchanged).
bool may_reorder(std::string_view text);

// True when the text holds a code point of Arabic Presentation Forms-A (U+FB50 to U+FDFF) or
// -B (U+FE70 to U+FEFF).
bool contains_arabic_presentation_forms(std::string_view text);

// NFKC of the whole text when it holds an Arabic presentation form, else an unchanged copy.
std::string normalize_presentation_forms_for_output(std::string_view text);

// The output transform: reorder first, fold second. Never fails.
std::string reorder_text_for_output(std::string_view text);
// The same, appended to `out`. Text that neither algorithm can change (ASCII) is copied as it is.
void append_text_for_output(std::string& out, std::string_view text);

}  // namespace veltrin
