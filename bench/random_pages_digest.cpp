// Prints the digest of random record pages (testkit/support/random_pages_digest.hpp) taken the
// plain way: each page's records materialised into items, the page analysed, and the text
// writer run on it. tests/core/layout/random_pages_digest.txt holds what the code before the
// lean glyph path printed; the test reads the records the other ways and compares.
//
//   build/bench/random_pages_digest
#include <iostream>

#include "core/converter/text.hpp"
#include "core/layout/materialize.hpp"
#include "support/random_pages_digest.hpp"

int main() {
  using namespace veltrin;
  const auto pages = [](const ArenaPage& page, const ArenaLookup& arena, const LAParams& params,
                        bool keep_groups) {
    LTPage out = page.materialize(arena);
    out.container.analyze(params, keep_groups);
    return out;
  };
  const auto text = [&](const ArenaPage& page, const ArenaLookup& arena, const LAParams& params) {
    Bytes bytes;
    TextConverter<ByteBufferSink> writer(ByteBufferSink(bytes), "utf-8", 1, params, true);
    writer.receive_layout(pages(page, arena, params, false));
    return std::string(bytes.begin(), bytes.end());
  };
  for (const auto& line : testing::random_pages_digest(pages, text)) std::cout << line << '\n';
}
