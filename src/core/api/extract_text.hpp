// The text of a whole document: the selected pages interpreted and analysed in parallel,
// written as plain text in page order.
#pragma once

#include <string>

#include "core/api/options.hpp"
#include "core/document/catalog.hpp"
#include "core/error/error.hpp"

namespace veltrin {

// Every selected page's text followed by a form feed, in page order. Layout analysis always
// runs (the options' parameters or the defaults). The page tree is walked first: a page that
// fails there while it is selected fails the whole call before any page is processed; a page
// whose content is broken is still written. Other failures: DecodeError with the thread
// pool's text when no pool can be made, or with the UTF-8 error's text when the output is not
// valid UTF-8. The password in the options is not used: the document is already open.
Result<std::string> extract_text_with_document(const PDFDocument::Ptr& doc,
                                               const ExtractOptions& options);

}  // namespace veltrin
