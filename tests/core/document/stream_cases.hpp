// Tables of streams decoded through a document: each case becomes one stream object of a
// single document, and its decoded bytes are compared with the expected ones.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "doc_test_support.hpp"
#include "support/pdf_writer.hpp"

namespace veltrin::testing {

struct StreamCase {
  const char* name;
  std::string dict;
  std::string data;
  std::string expected;
};

// Object 1 is the catalog; `setup` may add objects numbered 2 to 9 for the cases to refer to;
// the cases are objects 10, 11, ...
inline void expect_streams_decode(const std::vector<StreamCase>& cases,
                                  const std::function<void(PdfWriter&)>& setup = {}) {
  PdfWriter w;
  w.object(1, "<< /Type /Catalog >>");
  if (setup) setup(w);
  std::uint32_t num = 10;
  for (const auto& c : cases) w.stream(num++, c.dict, c.data);
  auto doc = open_text(w.finish("/Root 1 0 R"));
  ASSERT_TRUE(doc.has_value());
  num = 10;
  for (const auto& c : cases) {
    auto obj = (*doc)->getobj(num++);
    ASSERT_TRUE(obj.has_value() && obj->is_stream()) << c.name;
    auto decoded = (*doc)->decode_stream(*obj->stream_if());
    ASSERT_TRUE(decoded.has_value()) << c.name;
    EXPECT_EQ(bytes_text(*decoded), c.expected) << c.name;
  }
}

}  // namespace veltrin::testing
