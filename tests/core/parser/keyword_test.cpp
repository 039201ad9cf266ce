/*
 * Checks the keyword table. Each named id maps to distinct, non-empty bytes that look up back to
 * the same id. Lookup is exact and case-sensitive. Unrecognised bytes become Unknown keywords that
 * keep their bytes and compare by them. debug_text prints the enumerator name for named ids and
 * the decimal byte values for Unknown ones.
 */
#include "core/parser/keyword.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace veltrin {
namespace {

std::string text_of(const Keyword& k) {
  auto b = k.as_bytes();
  return std::string(b.begin(), b.end());
}

TEST(Keyword, EveryNamedWordRoundTrips) {
  std::set<std::string> seen;
  // The named ids are built by casting each index below kNamedKeywordCount, so the test treats
  // them as a contiguous range starting at zero.
  for (std::size_t i = 0; i < kNamedKeywordCount; ++i) {
    const Keyword k(static_cast<KeywordId>(i));
    const std::string bytes = text_of(k);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(seen.insert(bytes).second) << "duplicate bytes " << bytes;
    const Keyword back = Keyword::from_bytes(as_bytes(bytes));
    EXPECT_EQ(back.id(), k.id()) << bytes;
    EXPECT_EQ(back, k) << bytes;
  }
  // The set grows only on byte strings it has not seen, so a count of 160 fixes the number of
  // distinct texts in the table.
  EXPECT_EQ(seen.size(), 160u);
}

TEST(Keyword, LookupIsExactAndCaseSensitive) {
  struct Case {
    const char* bytes;
    KeywordId id;
  };
  // Pairs that differ only in case, such as Q/q and SCN/scn, give different ids. A case change of
  // a known word, an extra or missing trailing byte, and the empty input all give Unknown.
  const Case cases[] = {
      {"Q", KeywordId::Q},           {"q", KeywordId::Qq},
      {"'", KeywordId::Quote},       {"\"", KeywordId::DoubleQuote},
      {"f*", KeywordId::FStar},      {"f", KeywordId::Ff},
      {"SCN", KeywordId::SCN},       {"scn", KeywordId::Scn},
      {"begincodespacerange", KeywordId::BeginCodeSpaceRange},
      {"FontDirectory", KeywordId::FontDirectory},
      {"string", KeywordId::PsString},
      {"setglobal", KeywordId::SetGlobal},
      {"true", KeywordId::True},     {"TRUE", KeywordId::Unknown},
      {"R", KeywordId::R},           {"r", KeywordId::Unknown},
      {"endobjx", KeywordId::Unknown}, {"endob", KeywordId::Unknown},
      {"begincodespacerangex", KeywordId::Unknown},
      {"", KeywordId::Unknown},
  };
  for (const auto& c : cases) {
    const Keyword k = Keyword::from_bytes(as_bytes(c.bytes));
    EXPECT_EQ(k.id(), c.id) << c.bytes;
    // The text round-trips even for Unknown results, so lookup never normalises case or trims
    // bytes.
    EXPECT_EQ(text_of(k), c.bytes);
  }
}

TEST(Keyword, UnknownHoldsItsBytes) {
  const Keyword a = Keyword::from_bytes(as_bytes("foo"));
  EXPECT_TRUE(a.is(KeywordId::Unknown));
  // Unknown keywords compare by content: the same bytes are equal, one changed byte makes them
  // unequal, and a named id never equals them.
  EXPECT_EQ(a, Keyword::unknown(as_bytes("foo")));
  EXPECT_NE(a, Keyword::unknown(as_bytes("fop")));
  EXPECT_NE(a, Keyword(KeywordId::Null));
  const Keyword copy = a;
  EXPECT_EQ(text_of(copy), "foo");
}

TEST(Keyword, DebugText) {
  struct Case {
    Keyword k;
    const char* text;
  };
  const Case cases[] = {
      {Keyword(KeywordId::EndObj), "EndObj"},
      {Keyword(KeywordId::DictEnd), "DictEnd"},
      {Keyword(KeywordId::Qq), "Qq"},
      {Keyword(KeywordId::PsString), "PsString"},
      {Keyword::from_bytes(as_bytes("True")), "Unknown([84, 114, 117, 101])"},
      {Keyword::from_bytes(as_bytes("\xff")), "Unknown([255])"},
      {Keyword::from_bytes({}), "Unknown([])"},
  };
  // An Unknown keyword prints its bytes as decimal values in brackets, and an empty keyword prints
  // as "Unknown([])".
  for (const auto& c : cases) EXPECT_EQ(c.k.debug_text(), c.text);
}

}  // namespace
}  // namespace veltrin
