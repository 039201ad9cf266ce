// Random record pages (glyph runs across and down the page, degenerate and NaN boxes, white
// space, right-to-left and presentation-form texts, figures within figures) give what the code
// before the lean glyph path gave for them: the digest kept beside this test was made by that
// code, materialising the records and analysing the page (see the file's header). Read straight
// from the records, through items, and written as text, the pages must give the same bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/converter/text.hpp"
#include "core/layout/analysis/record_layout.hpp"
#include "core/layout/materialize.hpp"
#include "support/layout_digest.hpp"
#include "support/random_pages_digest.hpp"

namespace veltrin {
namespace {

std::vector<std::string> expected() {
  return testing::read_digest_lines(VELTRIN_SOURCE_DIR "/tests/core/layout/random_pages_digest.txt");
}

std::string records_text(const ArenaPage& page, const ArenaLookup& arena,
                         const LAParams& laparams) {
  Bytes bytes;
  TextConverter<ByteBufferSink> writer(ByteBufferSink(bytes), "utf-8", 1, laparams, true);
  writer.receive_records(page, arena, laparams);
  return std::string(bytes.begin(), bytes.end());
}

TEST(RandomPagesDigest, RecordsReadDirectlyGiveTheRecordedPagesAndText) {
  const std::vector<std::string> want = expected();
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(testing::random_pages_digest(analysed_page, records_text), want);
}

TEST(RandomPagesDigest, MaterialisedItemsAnalysedGiveTheRecordedPagesAndText) {
  const auto pages = [](const ArenaPage& page, const ArenaLookup& arena, const LAParams& params,
                        bool keep_groups) {
    LTPage out = page.materialize(arena);
    out.container.analyze(params, keep_groups);
    return out;
  };
  const auto text = [&](const ArenaPage& page, const ArenaLookup& arena,
                        const LAParams& params) {
    Bytes bytes;
    TextConverter<ByteBufferSink> writer(ByteBufferSink(bytes), "utf-8", 1, params, true);
    writer.receive_layout(pages(page, arena, params, false));
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(testing::random_pages_digest(pages, text), expected());
}

}  // namespace
}  // namespace veltrin
