// Page labels: number trees, styles, prefixes and start values, and malformed or hostile trees.
#include "core/document/labels.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pages_support.hpp"

namespace veltrin {
namespace {

using testing::Objects;
using Labels = std::vector<std::string>;

// A document with `pages` pages, `count` as its declared /Count (none when empty) and
// `labels` as its /PageLabels entry; `more` adds objects from number 20 on.
PDFDocument::Ptr labelled(const std::string& labels, const std::string& count, int pages,
                          const Objects& more = {}) {
  // The catalog is object 1 and splices `labels` in as raw text, so a test can give a dictionary,
  // a reference or any malformed value as the label tree.
  Objects objects = {{1, "<< /Pages 2 0 R /PageLabels " + labels + " >>"}};
  std::string kids;
  // Page i becomes object i + 3. With 7 pages, objects 3 to 9 are listed as kids "3 0 R … 9 0 R",
  // so extra objects from 20 on never clash.
  for (int i = 0; i < pages; ++i) {
    kids += std::to_string(i + 3) + " 0 R ";
    objects.emplace_back(i + 3, "<< /Type /Page /MediaBox [0 0 1 1] >>");
  }
  // With an empty `count` no /Count key is written at all. This lets the tests check that labels
  // follow the declared count and not the number of kids.
  const std::string count_entry = count.empty() ? "" : "/Count " + count;
  objects.emplace_back(2, "<< /Type /Pages /Kids [" + kids + "] " + count_entry + " >>");
  // The extra objects go after the page tree, and the file is then built from this whole list.
  objects.insert(objects.end(), more.begin(), more.end());
  return testing::open_objects(objects);
}

// Drains the label iterator into a vector. If get_page_labels fails, its error is returned
// unchanged, so callers can print the message.
Result<Labels> all_labels(const PDFDocument& doc) {
  auto labels = doc.get_page_labels();
  if (!labels) return fail(labels.error());
  Labels out;
  while (auto label = labels->next()) out.push_back(std::move(*label));
  // Once the iterator is exhausted, another call to next must still give nothing.
  EXPECT_FALSE(labels->next().has_value());
  return out;
}

// Worked example for the first case: pages 0 to 3 use lower roman (i to iv), and at key 4 decimal
// restarts at 1 for pages 4 to 6. Pages before the first key get an empty string, not a missing
// label. Unknown styles give the prefix alone. Entries of the wrong type are ignored, and so are
// style, start or prefix entries given by reference. Keys are sorted, and a trailing key without a
// value is dropped. A /Count that is missing, zero, negative or real yields no labels.
TEST(PageLabels, StylesPrefixesAndStarts) {
  struct Case {
    std::string nums;  // the number tree, written inside << >>
    std::string count;
    Labels labels;
    // Extra objects, numbered from 20, that the tree's references name.
    Objects more = {};
  };
  // Every document has 7 kids, so the declared count alone decides how many labels come out.
  const Case cases[] = {
      {"/Nums [0 << /S /r >> 4 << /S /D >>]", "7", {"i", "ii", "iii", "iv", "1", "2", "3"}},
      {"/Nums [0 << /P (A-) /S /D /St 8 >>]", "3", {"A-8", "A-9", "A-10"}},
      {"/Nums [3 << /S /D >>]", "5", {"", "", "", "1", "2"}},
      {"/Nums [0 << /S /A /St 27 >>]", "2", {"AA", "AB"}},
      {"/Nums [0 << /S /a /St 702 >>]", "2", {"zz", "aaa"}},
      {"/Nums [0 << /S /R /St 1994 >>]", "1", {"MCMXCIV"}},
      {"/Nums [0 << /S /r /St 3999 >>]", "2", {"mmmcmxcix", "mmmm"}},
      {"/Nums [0 << /S /D /St 0 >>]", "1", {"0"}},
      {"/Nums [0 << /S /r /St 0 >>]", "2", {"", "i"}},
      {"/Nums [0 << /S /D /St -2 >>]", "3", {"-2", "-1", "0"}},
      {"/Nums [0 << /S /Roman /P (x) >>]", "2", {"x", "x"}},
      {"/Nums [0 << /S /Q >>]", "1", {""}},
      {"/Nums [0 << /S (D) /P /x /St 5.0 >>]", "1", {""}},
      {"/Nums [0 << /S 20 0 R /St 21 0 R /P 22 0 R >>]", "1", {""},
       {{20, "/D"}, {21, "4"}, {22, "(p)"}}},
      {"/Nums [0 << /S /D /P <FEFF0041> >>]", "1", {"1"}},
      {"/Nums [0 << /S /D /P <E9> >>]", "1", {"1"}},
      {"/Nums [0 << /S /D /P <C3A92D> >>]", "1", {"\xC3\xA9-1"}},
      {"/Nums [4 << /S /D >> 0 << /S /r >> 9]", "6", {"i", "ii", "iii", "iv", "1", "2"}},
      {"/Nums [0 5 1 << /P (b) >>]", "3", {"", "b", "b"}},
      {"/Nums 20 0 R", "2", {"1", "2"}, {{20, "[0 21 0 R]"}, {21, "<< /S /D >>"}}},
      {"/Nums [0 << /S /r >>] /Kids [20 0 R]", "4", {"i", "ii", "1", "2"},
       {{20, "<< /Nums [2 << /S /D >>] >>"}}},
      {"/Kids [20 0 R << /Nums [1 << /S /A >>] >>]", "3", {"a", "A", "B"},
       {{20, "<< /Kids 21 0 R >>"}, {21, "[<< /Nums [0 << /S /a >>] >>]"}}},
      // Of two ranges starting on one page the later wins; ranges before page 0 are dropped.
      {"/Nums [0 << /S /D >> 0 << /S /r >> 2 << /S /A >>]", "3", {"i", "ii", "A"}},
      {"/Nums [-3 << /S /r >> 1 << /S /D >>]", "3", {"", "1", "2"}},
      {"/Nums [0 << /S /D >>]", "", {}},
      {"/Nums [0 << /S /D >>]", "0", {}},
      {"/Nums [0 << /S /D >>]", "-4", {}},
      {"/Nums [0 << /S /D >>]", "2.0", {}},
      {"20 0 R", "2", {"1", "2"}, {{20, "<< /Nums [0 << /S /D >>] >>"}}},
  };
  for (const Case& c : cases) {
    // A tree given as a reference is passed through as is; any other tree text is wrapped in a
    // dictionary.
    const std::string tree = c.nums.starts_with("20 0 R") ? c.nums : "<< " + c.nums + " >>";
    auto doc = labelled(tree, c.count, 7, c.more);
    ASSERT_TRUE(doc) << c.nums;
    auto labels = all_labels(*doc);
    // The label error's message is printed, so a failure shows which tree broke and why.
    ASSERT_TRUE(labels.has_value()) << c.nums << ": " << labels.error().message();
    EXPECT_EQ(*labels, c.labels) << c.nums << " count " << c.count;
  }
}

// Each of these trees makes get_page_labels fail with the exact message shown. Among them, an
// integer key given through a reference is a type error, and a stream kid is rejected. An object
// met twice fails the whole tree, whether it is a node reached in a loop, a repeated kid, or a
// /Nums array shared by two nodes. A tree whose only key is negative counts as having no labels.
TEST(PageLabels, MalformedTreesGiveNoLabels) {
  struct Case {
    std::string tree;
    std::string message;
    Objects more = {};
  };
  const Case cases[] = {
      {"5", "type error: expected dict, got int"},
      {"<< >>", "document has no page labels"},
      {"<< /Nums [] >>", "document has no page labels"},
      {"<< /Nums [0] >>", "document has no page labels"},
      {"<< /Nums (x) >>", "type error: expected array, got string"},
      {"<< /Nums [1.0 << /S /D >>] >>", "type error: expected int, got real"},
      {"<< /Nums [20 0 R << /S /D >>] >>", "type error: expected int, got ref", {{20, "0"}}},
      {"<< /Kids << >> >>", "type error: expected array, got dict"},
      {"<< /Kids [5] >>", "type error: expected dict, got int"},
      {"<< /Kids [20 0 R] >>", "type error: expected dict, got stream",
       {{20, "<< /Nums [0 << /S /D >>] /Length 0 >>\nstream\n\nendstream"}}},
      {"<< /Nums [0 << /S /D >>] /Kids [99 0 R] >>", "PDF object not found: 99"},
      {"<< /Nums [0 99 0 R] >>", "PDF object not found: 99"},
      {"99 0 R", "PDF object not found: 99"},
      // Loops and shared nodes.
      {"<< /Kids [20 0 R] >>", "PDF syntax error: page label tree meets a node twice",
       {{20, "<< /Nums [0 << /S /D >>] /Kids [21 0 R] >>"}, {21, "<< /Kids [20 0 R] >>"}}},
      {"<< /Kids [20 0 R 20 0 R] >>", "PDF syntax error: page label tree meets a node twice",
       {{20, "<< /Nums [0 << /S /D >>] >>"}}},
      {"<< /Kids 20 0 R >>", "PDF syntax error: page label tree meets a node twice",
       {{20, "[<< /Kids 20 0 R >>]"}}},
      {"<< /Kids [<< /Nums 20 0 R >> << /Nums 20 0 R >>] >>",
       "PDF syntax error: page label tree meets a node twice", {{20, "[0 << /S /D >>]"}}},
      {"<< /Nums [-1 << /S /D >>] >>", "document has no page labels"},
  };
  for (const Case& c : cases) {
    // Three pages with /Count 3, so a tree that did work would have labels to give.
    auto doc = labelled(c.tree, "3", 3, c.more);
    ASSERT_TRUE(doc) << c.tree;
    auto labels = doc->get_page_labels();
    ASSERT_FALSE(labels.has_value()) << c.tree;
    EXPECT_EQ(labels.error().message(), c.message) << c.tree;
    // Every page then has no label.
    for (const auto& seen : testing::iterate(*doc)) EXPECT_EQ(seen.label, std::nullopt) << c.tree;
    // The page index keeps a missing label for every page too, not an empty string.
    for (const PageRef& ref : doc->page_index().pages) EXPECT_EQ(ref.label, std::nullopt);
  }
  // A catalog without any /PageLabels entry; the failure is reported by its kind instead of its
  // message.
  auto no_entry = testing::open_objects({{1, "<< /Pages 2 0 R >>"}, {2, "<< /Count 1 >>"}});
  ASSERT_TRUE(no_entry);
  // error() is called directly, because this call is expected to fail.
  EXPECT_EQ(no_entry->get_page_labels().error().kind(), PdfError::Kind::NoPageLabels);
}

// A chain of `levels` number-tree nodes, objects 20 on; the last one holds the range.
Objects label_chain(int levels) {
  // Makes `levels` objects numbered 20 to 20 + levels - 1, each with the next one as its only kid.
  // For example, 511 levels run from object 20 to object 530, and object 530 maps key 0 to lower
  // roman.
  Objects out;
  for (int i = 0; i < levels - 1; ++i) {
    out.emplace_back(20 + i, "<< /Kids [" + std::to_string(21 + i) + " 0 R] >>");
  }
  out.emplace_back(20 + levels - 1, "<< /Nums [0 << /S /r >>] >>");
  return out;
}

// The catalog's node plus a chain of 511 makes 512 levels, and that is accepted. A chain of 512
// makes 513 levels and is rejected. A chain of 100,000 must fail with the same depth message.
TEST(PageLabels, TreeDepthIsBounded) {
  // The catalog's node is the first level.
  auto at_bound = labelled("<< /Kids [20 0 R] >>", "1", 1, label_chain(511));
  ASSERT_TRUE(at_bound);
  EXPECT_EQ(all_labels(*at_bound).value(), Labels{"i"});

  for (int levels : {512, 100'000}) {
    auto too_deep = labelled("<< /Kids [20 0 R] >>", "1", 1, label_chain(levels));
    ASSERT_TRUE(too_deep);
    auto labels = too_deep->get_page_labels();
    ASSERT_FALSE(labels.has_value()) << levels;
    EXPECT_EQ(labels.error().message(), "PDF syntax error: page label tree is too deep");
  }
}

TEST(PageLabels, LabelsStopAtAThousandAndTwentyFourCharacters) {
  // A 1500-byte prefix is longer than the cut, so the number after it is lost.
  const std::string long_prefix(1500, 'p');
  std::string long_utf8;
  for (int i = 0; i < 1500; ++i) long_utf8 += "C3A9";  // é
  struct Case {
    std::string range;
    std::size_t bytes;
    char first, last;
  };
  // For /St 1000000 the roman form is 1000 m's, which with the prefix x gives 1001 bytes, under
  // the limit. For /St 1100000 it is 1100 m's, so x plus 1100 m's is cut to 1024. The hex prefix
  // holds 1500 two-byte characters. The cut counts characters, so 1024 of them make 2048 bytes and
  // the last pair stays whole.
  const Case cases[] = {
      {"<< /S /r /St -1 >>", 1024, 'm', 'm'},        // 4,294,967,295 as an unsigned start
      {"<< /S /R /St 4294967295 >>", 1024, 'M', 'M'},
      {"<< /S /r /St 1000000 /P (x) >>", 1001, 'x', 'm'},  // short enough to stay whole
      {"<< /S /r /St 1100000 /P (x) >>", 1024, 'x', 'm'},
      {"<< /S /D /P (" + long_prefix + ") >>", 1024, 'p', 'p'},
      {"<< /S /D /P <" + long_utf8 + "> >>", 2048, '\xC3', '\xA9'},
  };
  for (const Case& c : cases) {
    // A /Count of 2 means two labels; only the first one is measured.
    auto doc = labelled("<< /Nums [0 " + c.range + "] >>", "2", 2);
    ASSERT_TRUE(doc);
    auto labels = all_labels(*doc);
    ASSERT_TRUE(labels.has_value()) << c.range;
    ASSERT_EQ(labels->size(), 2u);
    const std::string& label = (*labels)[0];
    EXPECT_EQ(label.size(), c.bytes) << c.range;
    EXPECT_EQ(label.front(), c.first) << c.range;
    EXPECT_EQ(label.back(), c.last) << c.range;
  }
}

// Every key from 0 to 19,999 maps to the same object 20. There is one kid but /Count 20000, so
// 20,000 labels come out. Each one is the prefix cut to 1024 p's, and the decimal number after it
// never appears.
TEST(PageLabels, ManyRangesNamingOneLongDictionary) {
  // 20,000 ranges share one dictionary whose prefix is 200,000 bytes long: a copy of the
  // dictionary, or a check of the prefix, for each range would be 4 GB of work.
  constexpr int kRanges = 20'000;
  std::string nums = "<< /Nums [";
  for (int i = 0; i < kRanges; ++i) nums += std::to_string(i) + " 20 0 R ";
  nums += "] >>";
  const std::string prefix(200'000, 'p');
  auto doc = labelled(nums, std::to_string(kRanges), 1,
                      {{20, "<< /S /D /P (" + prefix + ") >>"}});
  ASSERT_TRUE(doc);
  auto labels = all_labels(*doc);
  ASSERT_TRUE(labels.has_value()) << labels.error().message();
  ASSERT_EQ(labels->size(), std::size_t{kRanges});
  // All labels are checked against the same 1024-character cut, since the prefix alone is already
  // longer.
  const std::string cut(1024, 'p');
  EXPECT_EQ(labels->front(), cut);
  EXPECT_EQ(labels->back(), cut);
}

// Letters count in bijective base 26. Worked example: 90 − 1 = 89; 89 mod 26 = 11 gives l, and 89
// / 26 = 3 gives the third letter, c, so 90 is cl. In the same way 27 is aa and 703 is aaa. Zero
// gives an empty string in both styles. Past 3999, roman keeps adding one m for each thousand, so
// 4000 is mmmm.
TEST(LabelFormats, RomanAndLetters) {
  struct Case {
    std::uint32_t n;
    const char* roman;
    const char* alpha;
  };
  const Case cases[] = {
      {0, "", ""},           {1, "i", "a"},           {4, "iv", "d"},
      {9, "ix", "i"},        {14, "xiv", "n"},        {26, "xxvi", "z"},
      {27, "xxvii", "aa"},   {28, "xxviii", "ab"},    {40, "xl", "an"},
      {52, "lii", "az"},     {53, "liii", "ba"},      {90, "xc", "cl"},
      {400, "cd", "oj"},     {702, "dccii", "zz"},    {703, "dcciii", "aaa"},
      {900, "cm", "ahp"},    {1994, "mcmxciv", "bxr"}, {3999, "mmmcmxcix", "ewu"},
      {4000, "mmmm", "ewv"}, {4001, "mmmmi", "eww"},
      {4294967295u, nullptr, "mwlqkwu"},
  };
  for (const Case& c : cases) {
    // The roman form of 4294967295 is millions of characters long, so the table leaves it out and
    // it is checked by length below.
    if (c.roman) {
      EXPECT_EQ(format_roman(c.n), c.roman) << c.n;
    }
    EXPECT_EQ(format_alpha(c.n), c.alpha) << c.n;
  }
  // 4294967295 = 4294967 × 1000 + 295, giving 4294967 m's followed by the five characters ccxcv.
  EXPECT_EQ(format_roman(4294967295u).size(), 4294967u + 5u);  // the m of each thousand, ccxcv
  // The second argument caps the output length: 5400 would be mmmmmcd, and it is cut to its first
  // three characters.
  EXPECT_EQ(format_roman(5400, 3), "mmm");
}

}  // namespace
}  // namespace veltrin
