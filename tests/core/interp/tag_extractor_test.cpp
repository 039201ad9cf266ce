/*
 * Tests the tag writer that turns marked-content operators into XML-like tags on a sink, and the
 * debug text it uses for property values. Each test builds a TagExtractor over a sink, calls
 * begin_tag, do_tag, end_tag, write and flush, then checks both the bytes written and the stack of
 * open tags. A sink that fails every call shows that the stack follows the calls and not the write
 * results.
 */
#include "core/interp/tag_extractor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "core/converter/output_sink.hpp"

namespace veltrin {
namespace {

// Reads the sink's bytes back as a std::string so that expected output can be written as string
// literals.
std::string text_of(const Bytes& bytes) { return std::string(as_chars(bytes)); }

// A sink whose every operation fails, counting the attempts.
struct FailingSink {
  // Incremented by every call, then read back through outfp() to show that each write and flush
  // was attempted despite the earlier failures.
  int writes = 0;
  int flushes = 0;
  Result<void> write_all(ByteView) {
    ++writes;
    return fail(PdfError::io(std::make_error_code(std::errc::io_error)));
  }
  Result<void> flush() {
    ++flushes;
    return fail(PdfError::io(std::make_error_code(std::errc::io_error)));
  }
};

// Lets the case tables write nested dictionaries as brace lists without naming PDFStackDict each
// time.
PDFStackDict dict(std::initializer_list<std::pair<const std::string, PDFStackValue>> entries) {
  return PDFStackDict(entries);
}

// Reals always show a fraction or an exponent, the most negative integer prints exactly, names and
// keys are quoted with escapes, strings print as byte lists, and dict entries come out sorted by
// key ("A\n", "M", "Z") whatever order they were given in.
TEST(StackValueText, EveryVariantInItsDebugForm) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    PDFStackValue value;
    std::string text;
  };
  // 1e16 prints in exponent form, while 9999999999999998, just below it, prints in full with a
  // trailing .0.
  const Case cases[] = {
      {PDFStackValue::integer(3), "Int(3)"},
      {PDFStackValue::integer(-9223372036854775807 - 1), "Int(-9223372036854775808)"},
      {PDFStackValue::real(2), "Real(2.0)"},
      {PDFStackValue::real(-0.0), "Real(-0.0)"},
      {PDFStackValue::real(0.1), "Real(0.1)"},
      {PDFStackValue::real(1e16), "Real(1e16)"},
      {PDFStackValue::real(9999999999999998), "Real(9999999999999998.0)"},
      {PDFStackValue::real(1.5e-7), "Real(1.5e-7)"},
      {PDFStackValue::real(0.0001), "Real(0.0001)"},
      {PDFStackValue::real(kNaN), "Real(NaN)"},
      {PDFStackValue::real(kInf), "Real(inf)"},
      {PDFStackValue::real(-kInf), "Real(-inf)"},
      {PDFStackValue::boolean(true), "Bool(true)"},
      {PDFStackValue::boolean(false), "Bool(false)"},
      {PDFStackValue::name("Span"), R"x(Name("Span"))x"},
      {PDFStackValue::name("a\"b\\\t\u00A0"), R"x(Name("a\"b\\\t\u{a0}"))x"},
      {PDFStackValue::string(Bytes{}), "String([])"},
      {PDFStackValue::string(Bytes{101, 110, 0, 255}), "String([101, 110, 0, 255])"},
      {PDFStackValue::array({}), "Array([])"},
      {PDFStackValue::array({PDFStackValue::integer(1), PDFStackValue::real(0.5),
                             PDFStackValue::array({PDFStackValue::boolean(false)})}),
       "Array([Int(1), Real(0.5), Array([Bool(false)])])"},
      {PDFStackValue::dict({}), "Dict({})"},
      {PDFStackValue::dict(dict({{"Z", PDFStackValue::integer(1)},
                                 {"A\n", PDFStackValue::name("x")},
                                 {"M", PDFStackValue::dict(
                                           dict({{"k", PDFStackValue::real(1)}}))}})),
       R"x(Dict({"A\n": Name("x"), "M": Dict({"k": Real(1.0)}), "Z": Int(1)}))x"},
  };
  for (const auto& c : cases) EXPECT_EQ(stack_value_text(c.value), c.text);
}

// Attribute keys are sorted by byte, and each value is the debug text of the property; in tag
// names, keys and values the characters &, <, >, double quote and apostrophe are escaped.
TEST(TagExtractor, WritesTagsWithSortedEscapedAttributes) {
  struct Case {
    const char* tag;
    std::optional<PDFStackDict> props;
    std::string written;
  };
  const Case cases[] = {
      {"P", std::nullopt, "<P>"},
      {"P", PDFStackDict{}, "<P>"},
      {"Span",
       dict({{"MCID", PDFStackValue::integer(3)},
             {"Lang", PDFStackValue::string(Bytes{'e', 'n'})}}),
       R"x(<Span Lang="String([101, 110])" MCID="Int(3)">)x"},
      {"Span", dict({{"Type", PDFStackValue::name("Span")}}),
       R"x(<Span Type="Name(&quot;Span&quot;)">)x"},
      {"A&<B>", dict({{"k'&", PDFStackValue::name("<'>")}}),
       R"x(<A&amp;&lt;B&gt; k&#x27;&amp;="Name(&quot;&lt;&#x27;&gt;&quot;)">)x"},
      // Keys in byte order: upper case before lower case, and UTF-8 after ASCII.
      {"T",
       dict({{"b", PDFStackValue::integer(2)},
             {"\u00E9", PDFStackValue::integer(3)},
             {"B", PDFStackValue::integer(1)}}),
       "<T B=\"Int(1)\" b=\"Int(2)\" \u00E9=\"Int(3)\">"},
      {"T", dict({{"D", PDFStackValue::dict(dict({{"q\"", PDFStackValue::boolean(true)}}))}}),
       R"x(<T D="Dict({&quot;q\&quot;&quot;: Bool(true)})">)x"},
  };
  for (const auto& c : cases) {
    Bytes out;
    TagExtractor<ByteBufferSink> tags(ByteBufferSink(out), "utf-8");
    // A null props pointer and an empty dictionary both give a tag with no attributes.
    tags.begin_tag(PSLiteral(c.tag), c.props ? &*c.props : nullptr);
    EXPECT_EQ(text_of(out), c.written);
    ASSERT_EQ(tags.stack().size(), 1u);
    EXPECT_EQ(tags.stack().back().name(), c.tag);
    tags.end_tag();
    // The closing name is the text between '<' and the first space or '>': "<Span Lang=...>" gives
    // "Span", and "<A&amp;&lt;B&gt; ...>" gives "A&amp;&lt;B&gt;", so end_tag writes the escaped
    // name as well.
    const std::string name = c.written.substr(1, c.written.find_first_of(" >") - 1);
    EXPECT_EQ(text_of(out), c.written + "</" + name + ">");
    EXPECT_TRUE(tags.stack().empty());
  }
}

TEST(TagExtractor, StackPageCounterAndPlainWrites) {
  Bytes out;
  TagExtractor<ByteBufferSink> tags(ByteBufferSink(out), "latin-1");
  EXPECT_EQ(tags.codec(), "latin-1");
  EXPECT_EQ(tags.pageno(), 0u);
  EXPECT_FALSE(tags.ctm());

  tags.end_tag();  // nothing open: nothing written, nothing changed
  EXPECT_TRUE(out.empty());

  tags.begin_tag(PSLiteral("Outer"), nullptr);
  tags.do_tag(PSLiteral("Point"), nullptr);  // a lone opening tag; the stack is left alone
  ASSERT_EQ(tags.stack().size(), 1u);
  tags.write("a<b&\u00E9\n");  // written as it stands, unescaped
  // Only Outer is on the stack, so this end_tag writes </Outer> and the next one, with nothing
  // open, writes nothing.
  tags.end_tag();
  tags.end_tag();
  EXPECT_EQ(text_of(out), "<Outer><Point>a<b&\u00E9\n</Outer>");

  // The page counter starts at 0 and rises by one per call; the CTM starts unset and then holds
  // whatever set_ctm stored last.
  for (int i = 0; i < 3; ++i) tags.increment_pageno();
  EXPECT_EQ(tags.pageno(), 3u);
  tags.set_ctm(Matrix{1, 0, 0, 1, 5, 6});
  EXPECT_EQ(tags.ctm(), (Matrix{1, 0, 0, 1, 5, 6}));
}

// Runs the same calls against a working buffer and a sink that fails everything, then requires the
// two stacks to match: begin_tag pushes and end_tag pops whether or not the write succeeded.
TEST(TagExtractor, FailingWriterLeavesTheSameStack) {
  const PDFStackDict props = dict({{"MCID", PDFStackValue::integer(0)}});
  // A and B open, C is written as a lone tag and does not touch the stack, end_tag pops B, and D
  // opens, which leaves A and D.
  auto drive = [&](auto& tags) {
    tags.begin_tag(PSLiteral("A"), &props);
    tags.begin_tag(PSLiteral("B"), nullptr);
    tags.do_tag(PSLiteral("C"), &props);
    tags.end_tag();
    tags.begin_tag(PSLiteral("D"), nullptr);
    tags.write("text");
    tags.flush();
  };
  Bytes out;
  TagExtractor<ByteBufferSink> working(ByteBufferSink(out), "utf-8");
  TagExtractor<FailingSink> failing(FailingSink{}, "utf-8");
  drive(working);
  drive(failing);
  EXPECT_EQ(failing.stack(), working.stack());
  ASSERT_EQ(failing.stack().size(), 2u);
  EXPECT_EQ(failing.stack()[0].name(), "A");
  EXPECT_EQ(failing.stack()[1].name(), "D");
  // Six writes, one for each piece of the working output (<A>, <B>, <C>, </B>, <D> and the text),
  // so no failure stops the calls that follow.
  EXPECT_EQ(failing.outfp().writes, 6);  // every write was attempted
  EXPECT_EQ(failing.outfp().flushes, 1);
  EXPECT_EQ(text_of(out), R"x(<A MCID="Int(0)"><B><C MCID="Int(0)"></B><D>text)x");
}

}  // namespace
}  // namespace veltrin
