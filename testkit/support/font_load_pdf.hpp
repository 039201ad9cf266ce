// Generated one-page files whose cost lies in loading one font: a TrueType font with a large
// compressed program, named under many resource names or drawn through one form many times.
// For the tests (which count font builds) and the benchmarks of font loading.
#pragma once

#include <cstddef>
#include <string>

namespace veltrin::testing {

struct FontLoadPdfOptions {
  // Resource names in the page's Font dictionary, F0, F1, ..., all naming font object 10.
  std::size_t names = 1;
  // Zero bytes after the font's cmap: its FontFile2 inflates to about this size (compressed to
  // about a thousandth).
  std::size_t program_padding = 0;
  // Times the page draws form Fm0, whose own resources name the font (as F1) through a
  // reference; 0 shows the text on the page itself, under F0, the middle name and the last.
  std::size_t form_draws = 0;
  // The form has no resources of its own and uses the page's (whose F1 is the font).
  bool form_inherits_resources = false;
  // Image XObjects the page's resources list besides the form, none of them drawn.
  std::size_t page_images = 0;
  // The font dictionary gives neither BaseFont nor a FontDescriptor FontName.
  bool nameless = false;
};

// The file's bytes. Font object 10 is a simple TrueType font whose program maps the printable
// ASCII range; every string shown is "Hi".
std::string make_font_load_pdf(const FontLoadPdfOptions& options);

}  // namespace veltrin::testing
