// Small documents for the page tests: numbered object bodies written with the test PDF writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/document/page.hpp"
#include "core/document/page_index.hpp"
#include "core/document/page_iterator.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin::testing {

using Objects = std::vector<std::pair<std::uint32_t, std::string>>;

// A document whose trailer names object 1 as its catalog.
inline PDFDocument::Ptr open_objects(const Objects& objects) {
  PdfWriter w;
  for (const auto& [num, body] : objects) w.object(num, body);
  const std::string text = w.finish("/Root 1 0 R");
  auto doc = PDFDocument::new_with_cache(as_bytes(text), "", 1024);
  EXPECT_TRUE(doc.has_value()) << doc.error().message();
  return doc ? *doc : nullptr;
}

// What one walk gave for one page: its object number, or the failure's message.
struct Seen {
  std::uint32_t pageid = 0;
  std::string error;
  std::optional<std::string> label;
  bool operator==(const Seen&) const = default;
};

inline std::vector<Seen> iterate(const PDFDocument& doc) {
  std::vector<Seen> out;
  PageIterator it = doc.create_pages();
  while (auto page = it.next()) {
    if (*page) {
      out.push_back({(*page)->pageid, "", (*page)->label});
    } else {
      out.push_back({0, page->error().message(), std::nullopt});
    }
  }
  // Ended stays ended.
  EXPECT_FALSE(it.next().has_value());
  return out;
}

inline std::vector<std::uint32_t> indexed_ids(const PDFDocument& doc) {
  std::vector<std::uint32_t> out;
  for (const PageRef& ref : doc.page_index().pages) out.push_back(ref.objid);
  return out;
}

}  // namespace veltrin::testing
