// Display order of text: each line through the bidirectional algorithm, then the
// presentation-form fold. Expected values follow the algorithm's rules by hand: levels from
// the paragraph's first strong character, neutrals between like directions taking that
// direction, numbers one level up in right-to-left text, then runs reversed from the highest
// level down, without mirroring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layout/bidi.hpp"
#include "core/layout/types.hpp"

namespace veltrin {
namespace {

// Hebrew alef, bet, gimel, dalet; Arabic lam, alef.
#define ALEF "\u05D0"
#define BET "\u05D1"
#define GIMEL "\u05D2"
#define DALET "\u05D3"
#define LAM "\u0644"
#define AR_ALEF "\u0627"

struct Case {
  const char* name;
  std::string text;
  std::string want;
};

TEST(BidiReorder, LinesInDisplayOrder) {
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"latin with line feed", "abc\n", "abc\n"},
      {"hebrew reversed", ALEF BET "\n", BET ALEF "\n"},
      {"empty lines untouched", "\n\n", "\n\n"},
      {"last line without line feed", ALEF BET "\nab", BET ALEF "\nab"},
      {"runs never cross a line feed", ALEF BET "\n" GIMEL DALET, BET ALEF "\n" DALET GIMEL},
      {"arabic reversed", LAM AR_ALEF, AR_ALEF LAM},
      {"digits and latin unchanged", "Page 12, 3.5% (x)", "Page 12, 3.5% (x)"},
      // Right-to-left paragraph: the number sits one level up and keeps its digit order.
      {"number inside right-to-left text", ALEF BET " 123 " GIMEL DALET,
       DALET GIMEL " 123 " BET ALEF},
      // Left-to-right paragraph: the space before the number joins the Hebrew run, the one
      // after it the paragraph.
      {"hebrew and number inside latin text", "ab " ALEF BET " 12 cd",
       "ab 12 " BET ALEF " cd"},
      {"parentheses are not mirrored", ALEF "(" BET ")", ")" BET "(" ALEF},
      {"supplementary right-to-left letters keep their bytes", "\U00010900\U00010901",
       "\U00010901\U00010900"},
      {"ill-formed bytes are kept as a neutral", ALEF BET "\xFF", "\xFF" BET ALEF},
      // A left-to-right mark in right-to-left text: an L at odd level goes up one, is reversed
      // on its own, then moves with the paragraph.
      {"marks are kept", ALEF BET "\u200E", "\u200E" BET ALEF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reorder_text_per_line(c.text), c.want);
  }
}

TEST(BidiReorder, OtherParagraphSeparatorsSplitALine) {
  // Each paragraph is laid out on its own, around its own level, and its separator stays with
  // it at the paragraph level: at the end of a left-to-right paragraph, at the visual start of
  // a right-to-left one. One paragraph over the whole line would reverse across the separator.
  const std::vector<Case> cases = {
      {"carriage return after latin", "abc\r" ALEF BET, "abc\r" BET ALEF},
      {"carriage return after hebrew", ALEF BET "\rcd", "\r" BET ALEF "cd"},
      {"carriage return between hebrew", ALEF BET "\r" GIMEL DALET,
       "\r" BET ALEF DALET GIMEL},
      {"paragraph separator", ALEF BET "\u2029" GIMEL DALET, "\u2029" BET ALEF DALET GIMEL},
      {"file separator", "ab\x1c" ALEF BET, "ab\x1c" BET ALEF},
      {"next line", ALEF BET "\u0085" "ab", "\u0085" BET ALEF "ab"},
      {"carriage return and line feed", ALEF BET "\r\n" GIMEL,
       "\r" BET ALEF "\n" GIMEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reorder_text_per_line(c.text), c.want);
  }
}

TEST(BidiReorder, TextThatCannotMoveIsKnownWithoutReordering) {
  const std::vector<std::string> still = {
      "",          "Page 12, 3.5% (x)", "Gr\u00FC\u00DFe \u00E9t\u00E9", "abc\rdef\u2029gh",
      "\xFF\xD7", "a\u200E b \u00B2\u00B3", "\u4E2D\u6587 \U0001F600 \u0E01", "\t\x1c ~",
  };
  for (const std::string& text : still) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(may_reorder(text));
    EXPECT_EQ(reorder_text_per_line(text), text);
  }
  const std::vector<std::string> moving = {
      ALEF,     "ab " LAM,  "x\u0660",     "\u200F", "\u061C", "\U00010900",
      "\u202A", "\u202B",  "\u202C",     "\u202D", "\u202E", "\u2066",
      "\u2067", "\u2068",  "\u2069",     "a\xD7\x90"};
  for (const std::string& text : moving) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(may_reorder(text));
  }
}

TEST(BidiReorder, EmbeddingControlsAreNotRemoved) {
  // Where the algorithm places an embedding control is left open; that both stay and the
  // letters keep their display order is not.
  const std::string out = reorder_text_per_line("a\u202B" "bc\u202C" "d");
  std::string letters;
  int controls = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 3, "\u202B") == 0 || out.compare(i, 3, "\u202C") == 0) {
      ++controls;
      i += 2;
    } else {
      letters += out[i];
    }
  }
  EXPECT_EQ(controls, 2);
  EXPECT_EQ(letters, "abcd");
}

TEST(BidiPresentationForms, TheTriggerDecidesForTheWholeText) {
  const std::vector<Case> cases = {
      {"lam-alef ligature form", "\uFEFB", LAM AR_ALEF},
      {"ligature elsewhere folds with a trigger", "ab\uFB01 \uFEFB", "abfi " LAM AR_ALEF},
      {"trigger on another line", "\uFB01\n\uFEFB", "fi\n" LAM AR_ALEF},
      {"ligature alone stays", "ab\uFB01\u00A0c", "ab\uFB01\u00A0c"},
      {"zero width no-break space triggers", "x\uFEFF\uFB01\u00A0y", "x\uFEFF" "fi y"},
      {"first code point of forms-A triggers", "\uFB50", "\u0671"},
      {"code point below forms-A does not", "\uFB4F\u00A0", "\uFB4F\u00A0"},
      {"code point between the ranges does not", "\uFE6F\u00A0", "\uFE6F\u00A0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normalize_presentation_forms_for_output(c.text), c.want);
  }
}

TEST(BidiOutput, ReordersBeforeFolding) {
  // The folded lam-alef comes out in logical order after the line was reversed: folding second.
  EXPECT_EQ(reorder_text_for_output(ALEF "\uFEFB\n"), LAM AR_ALEF ALEF "\n");
  // Arabic letters in presentation forms: reversed as forms, then folded.
  EXPECT_EQ(reorder_text_for_output("\uFEDF\uFE8E"), "\u0627\u0644");
}

LTTextLineHorizontal line_of(const std::vector<std::string>& texts) {
  LTTextLineHorizontal line(0.1);
  for (const std::string& t : texts) {
    if (t == "\n" || t == " ") {
      line.add_element(LTAnno(t));
    } else {
      line.add_element(LTCharBuilder({0, 0, 1, 1}, t, "F", 10).build());
    }
  }
  return line;
}

TEST(BidiOutput, LineAndBoxTextReorderEachLineOnItsOwn) {
  const LTTextLineHorizontal first = line_of({ALEF, BET, " ", "1", "2", "\n"});
  EXPECT_EQ(first.get_text(), "12 " BET ALEF "\n");
  EXPECT_EQ(collect_text_from_elements(first.elements), ALEF BET " 12\n");

  LTTextBoxHorizontal box;
  box.add(first);
  box.add(line_of({GIMEL, DALET, "\n"}));
  EXPECT_EQ(box.get_text(), "12 " BET ALEF "\n" DALET GIMEL "\n");

  LTTextLineVertical vertical(0.1);
  vertical.add_element(LTCharBuilder({0, 0, 1, 1}, "\uFEFB", "F", 10).build());
  vertical.add_element(LTAnno("\n"));
  LTTextBoxVertical vbox;
  vbox.add(vertical);
  EXPECT_EQ(TextBoxType(vbox).get_text(), LAM AR_ALEF "\n");
}

}  // namespace
}  // namespace veltrin
