// A digest of everything a document's pages give: the whole-document text, every layout item of
// every page as the page aggregator makes it (kinds, boxes, texts, fonts, colours, marked
// content, paths, lines, boxes, their numbers and the groups), and the tables. It is compared
// against a digest file made once and kept with the tests, so a change that is meant to leave
// results alone shows any bit it moves.
//
// One line per (document, what, variant): "<file> <what>:<variant> <hex digest> <count>". Numbers
// enter by their bit patterns, so 0.0 and -0.0 or two NaNs differ where the results do.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/options.hpp"
#include "core/document/catalog.hpp"
#include "core/layout/container.hpp"

namespace veltrin::testing {

// The canonical text form of one page's items and groups (what the item digests hash).
std::string serialize_page(const LTPage& page);

// The first 128 bits of the SHA-256 of `data`, in hex: the digests of the digest files.
std::string digest_hex(std::string_view data);

// The lines of a digest file, without its comment lines (starting with '#'); empty when it
// cannot be read.
std::vector<std::string> read_digest_lines(const std::filesystem::path& path);

struct DigestRun {
  // The object cache of the documents and the resource managers' font caching.
  bool caching = true;
};

// The digest lines of one document, `name` leading each line; an error gives a line naming it.
std::vector<std::string> document_digest(const std::string& name, const PDFDocument::Ptr& doc,
                                         const DigestRun& run);

struct DigestFile {
  std::filesystem::path path;
  std::string password;
};

// The digest lines of the files in order, each named by its file name; a file that does not
// open gives a line with its error.
std::vector<std::string> files_digest(const std::vector<DigestFile>& files, const DigestRun& run);

}  // namespace veltrin::testing
