// JBIG2 segments: header forms read and written byte for byte, and the file a list becomes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/codec/jbig2.hpp"

namespace veltrin {
namespace {

// "00 0a FF" -> bytes; spaces are for reading only.
Bytes hex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(std::uint8_t(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kHeader = hex("97 4A 42 32 0D 0A 1A 0A 01 00 00 00 01");

Jbig2Segment segment(std::uint32_t number, std::uint8_t type, std::uint32_t page,
                     Bytes data = {}) {
  Jbig2Segment s;
  s.number = number;
  s.flags.seg_type = type;
  s.page_assoc = page;
  s.data_length = std::uint32_t(data.size());
  s.raw_data = std::move(data);
  return s;
}

Bytes written(const std::vector<Jbig2Segment>& segments) {
  Jbig2StreamWriter w;
  const auto n = w.write_file(segments);
  EXPECT_TRUE(n.has_value() && *n == w.buffer().size());
  return w.buffer();
}

TEST(Jbig2Writer, Files) {
  struct Case {
    const char* name;
    std::vector<Jbig2Segment> segments;
    Bytes expected;
  };
  const Jbig2Segment page_info = segment(0, 48, 1, hex("01 02"));
  const Case cases[] = {
      {"empty list", {}, cat({kHeader, hex("00 00 00 02 33 00 00 00 00 00 00")})},
      {"end of page added",
       {segment(0, 48, 1), segment(1, 38, 1), segment(2, 38, 1)},
       cat({kHeader, hex("00 00 00 00 30 00 01 00 00 00 00"),
            hex("00 00 00 01 26 00 01 00 00 00 00"), hex("00 00 00 02 26 00 01 00 00 00 00"),
            hex("00 00 00 03 31 00 01 00 00 00 00"), hex("00 00 00 04 33 00 00 00 00 00 00")})},
      {"end of page present: end of file still numbered last + 2",
       {segment(4, 48, 1), segment(5, 49, 1)},
       cat({kHeader, hex("00 00 00 04 30 00 01 00 00 00 00"),
            hex("00 00 00 05 31 00 01 00 00 00 00"), hex("00 00 00 07 33 00 00 00 00 00 00")})},
      {"segments of no page need no end of page",
       {segment(9, 0, 0, hex("AA"))},
       cat({kHeader, hex("00 00 00 09 00 00 00 00 00 00 01 AA"),
            hex("00 00 00 0B 33 00 00 00 00 00 00")})},
      {"a page above 255 gets a long end of page",
       {segment(1, 48, 300)},
       cat({kHeader, hex("00 00 00 01 70 00 00 00 01 2C 00 00 00 00"),
            hex("00 00 00 02 71 00 00 00 01 2C 00 00 00 00"),
            hex("00 00 00 03 33 00 00 00 00 00 00")})},
      {"data copied as it is", {page_info},
       cat({kHeader, hex("00 00 00 00 30 00 01 00 00 00 02 01 02"),
            hex("00 00 00 01 31 00 01 00 00 00 00"), hex("00 00 00 02 33 00 00 00 00 00 00")})},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.segments), c.expected) << c.name;
}

TEST(Jbig2Writer, SegmentHeaderForms) {
  struct Case {
    const char* name;
    Jbig2Segment seg;
    Bytes expected;
  };
  auto with = [](Jbig2Segment s, auto change) {
    change(s);
    return s;
  };
  const Case cases[] = {
      {"short retention with retain bits",
       with(segment(3, 6, 1),
            [](Jbig2Segment& s) {
              s.flags.deferred = true;
              s.retention_flags.ref_count = 2;
              s.retention_flags.retain_segments = {true, false, true, false, false};
              s.retention_flags.ref_segments = {1, 2};
            }),
       hex("00 00 00 03 86 45 01 02 01 00 00 00 00")},
      // Four references are the most the short form holds; five take the long one.
      {"short retention at four references",
       with(segment(12, 6, 1),
            [](Jbig2Segment& s) {
              s.retention_flags.ref_count = 4;
              s.retention_flags.retain_segments = {true, false, false, true, true};
              s.retention_flags.ref_segments = {1, 2, 3, 4};
            }),
       hex("00 00 00 0C 06 99 01 02 03 04 01 00 00 00 00")},
      {"long retention from five references",
       with(segment(10, 6, 1),
            [](Jbig2Segment& s) {
              s.retention_flags.ref_count = 5;
              s.retention_flags.retain_segments = {true, true, false, false, false, true};
              s.retention_flags.ref_segments = {1, 2, 3, 4, 5};
            }),
       hex("00 00 00 0A 06 E0 00 00 05 23 01 02 03 04 05 01 00 00 00 00")},
      {"two-byte reference from segment 300",
       with(segment(300, 6, 1),
            [](Jbig2Segment& s) {
              s.retention_flags.ref_count = 1;
              s.retention_flags.ref_segments = {7};
            }),
       hex("00 00 01 2C 06 20 00 07 01 00 00 00 00")},
      {"one-byte reference up to segment 256",
       with(segment(256, 6, 1),
            [](Jbig2Segment& s) {
              s.retention_flags.ref_count = 1;
              s.retention_flags.ref_segments = {255};
            }),
       hex("00 00 01 00 06 20 FF 01 00 00 00 00")},
      {"four-byte reference above segment 65536",
       with(segment(65537, 6, 1),
            [](Jbig2Segment& s) {
              s.retention_flags.ref_count = 1;
              s.retention_flags.ref_segments = {65536};
            }),
       hex("00 01 00 01 06 20 00 01 00 00 01 00 00 00 00")},
      {"page 300 sets the long page flag by itself", segment(2, 38, 300),
       hex("00 00 00 02 66 00 00 00 01 2C 00 00 00 00")},
      {"long page flag kept for a small page",
       with(segment(2, 38, 1), [](Jbig2Segment& s) { s.flags.page_assoc_long = true; }),
       hex("00 00 00 02 66 00 00 00 00 01 00 00 00 00")},
      {"type masked to six bits; stored length not reconciled",
       with(segment(1, 0xFF, 0, hex("AB")), [](Jbig2Segment& s) { s.data_length = 9; }),
       hex("00 00 00 01 3F 00 00 00 00 00 09 AB")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Jbig2StreamWriter::encode_segment(c.seg), c.expected) << c.name;
  }
}

std::vector<Jbig2Segment> read_all(const Bytes& data) {
  auto r = Jbig2StreamReader(data).get_segments();
  EXPECT_TRUE(r.has_value());
  return r.value_or(std::vector<Jbig2Segment>{});
}

// The file made a segment at a time, its pieces joined.
Bytes streamed(const Jbig2Source& source) {
  Bytes out;
  EXPECT_TRUE(write_jbig2_file(source, [&](ByteView piece) {
    out.insert(out.end(), piece.begin(), piece.end());
    return Result<void>{};
  }));
  return out;
}

TEST(Jbig2Reader, Fields) {
  const Bytes data = cat({
      hex("00 00 00 01 86 45 00 00 07 00 00 00 02 AB CD"),      // short form, deferred
      hex("00 00 00 0A 46 E0 00 00 09 FF 01 01 02 03 04 05 06 07 08 09"
          " 00 00 01 00 00 00 00 00"),                            // long form, long page
  });
  const auto segs = read_all(data);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].number, 1u);
  EXPECT_TRUE(segs[0].flags.deferred);
  EXPECT_FALSE(segs[0].flags.page_assoc_long);
  EXPECT_EQ(segs[0].flags.seg_type, 6);
  EXPECT_EQ(segs[0].retention_flags.ref_count, 2u);
  EXPECT_EQ(segs[0].retention_flags.retain_segments,
            (std::vector<bool>{true, false, true, false, false}));
  EXPECT_EQ(segs[0].retention_flags.ref_segments, (std::vector<std::uint32_t>{0, 0}));
  EXPECT_EQ(segs[0].page_assoc, 7u);
  EXPECT_EQ(segs[0].raw_data, hex("AB CD"));
  // Nine references: ceil(10 / 8) = 2 bytes of retain bits, bit 0 first.
  EXPECT_EQ(segs[1].retention_flags.ref_count, 9u);
  std::vector<bool> retain(16, false);
  for (int i = 0; i < 8; ++i) retain[i] = true;
  retain[8] = true;
  EXPECT_EQ(segs[1].retention_flags.retain_segments, retain);
  EXPECT_EQ(segs[1].retention_flags.ref_segments,
            (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(segs[1].flags.page_assoc_long);
  EXPECT_EQ(segs[1].page_assoc, 256u);
  EXPECT_EQ(segs[1].data_length, 0u);
}

TEST(Jbig2Reader, EndsAtWhatItCannotRead) {
  const Bytes first = hex("00 00 00 01 30 00 01 00 00 00 01 55");
  const Bytes open_length_other = hex("00 00 00 02 00 00 00 FF FF FF FF");
  const Bytes open_length_generic = hex("00 00 00 03 26 00 01 FF FF FF FF 00 11 22");
  struct Case {
    const char* name;
    Bytes data;
    std::size_t count;
  };
  const Case cases[] = {
      {"empty", {}, 0},
      {"data cut short", cat({first, hex("00 00 00 02 30 00 01 00 00 00 05 01 02")}), 1},
      {"header cut short", cat({first, hex("00 00 00 02 30 E0 00")}), 1},
      {"references cut short", cat({first, hex("00 00 00 02 30 40 01")}), 1},
      {"open length of another type: no data, reading goes on",
       cat({first, open_length_other, first}), 3},
      {"open length of an immediate generic region ends the list",
       cat({first, open_length_generic, first}), 1},
      {"huge reference count with little data",
       cat({first, hex("00 00 00 02 30 FF FF FF FF 00 00")}), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(read_all(c.data).size(), c.count) << c.name;
  const auto segs = read_all(cat({first, open_length_other, first}));
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_EQ(segs[1].data_length, kJbig2UnknownLength);
  EXPECT_TRUE(segs[1].raw_data.empty());
}

TEST(Jbig2, ReadThenWriteGivesCanonicalInputBack) {
  // Globals (a symbol dictionary of no page) then a page: every header in its shortest form.
  const Bytes input = cat({
      hex("00 00 00 00 00 00 00 00 00 00 03 01 02 03"),
      hex("00 00 00 01 30 00 01 00 00 00 02 AA BB"),
      hex("00 00 00 02 06 41 00 01 00 00 00 00 00"),
      hex("00 00 00 03 06 99 00 01 02 02 01 00 00 00 00"),  // four: the short form's most
      hex("00 00 01 2C 26 20 00 02 01 00 00 00 01 77"),
      hex("00 00 01 2D 06 E0 00 00 05 3F 00 01 00 02 00 03 01 2C 00 00 01 00 00 00 00"),
  });
  const auto segs = read_all(input);
  ASSERT_EQ(segs.size(), 6u);
  const Bytes out = written(segs);
  EXPECT_EQ(out, cat({kHeader, input, hex("00 00 01 2E 31 00 01 00 00 00 00"),
                      hex("00 00 01 2F 33 00 00 00 00 00 00")}));
  // The file made a segment at a time re-encodes the same fields the same way.
  EXPECT_EQ(streamed(Jbig2Source(input)), out);
  // And the file's segments read back as the same list plus the two added ones.
  const auto again = read_all(Bytes(out.begin() + 13, out.end()));
  ASSERT_EQ(again.size(), 8u);
  EXPECT_TRUE(std::equal(segs.begin(), segs.end(), again.begin()));
}

// The file made a segment at a time from two pieces is the file the segment list of the joined
// bytes gives, wherever the pieces meet (in a header, in a segment's data, at either end): for
// every header form, for segments cut short, for open lengths, and for random bytes.
TEST(Jbig2, FilesMadeASegmentAtATimeAreTheListsFiles) {
  std::vector<Bytes> inputs = {
      {},
      cat({hex("00 00 00 00 00 00 00 00 00 00 03 01 02 03"),
           hex("00 00 00 01 30 00 01 00 00 00 02 AA BB"),
           hex("00 00 00 02 06 41 00 01 00 00 00 00 00"),
           hex("00 00 01 2C 26 20 00 02 01 00 00 00 01 77"),
           hex("00 00 01 2D 06 E0 00 00 05 3F 00 01 00 02 00 03 01 2C 00 00 01 00 00 00 00")}),
      // Short forms of five and six references (which the file writes in the long form), long
      // forms of up to four (which it writes short), a short form of four (kept), a long page
      // association, an end of page.
      cat({hex("00 00 00 09 00 A5 01 02 03 04 05 07 00 00 00 01 EE"),
           hex("00 00 00 0A 00 DF 01 02 03 04 05 06 07 00 00 00 00"),
           hex("00 00 00 0B 00 E0 00 00 03 0B 01 02 03 07 00 00 00 00"),
           hex("00 00 00 0C 00 E0 00 00 04 15 01 02 03 04 07 00 00 00 00"),
           hex("00 00 00 0D 00 9F 01 02 03 04 07 00 00 00 00"),
           hex("00 00 00 0E 70 E0 00 00 00 FF 00 00 01 00 00 00 00 00"),
           hex("00 00 00 0F 31 00 07 00 00 00 00")}),
      // Open lengths: one reading goes on after, one that ends the list.
      cat({hex("00 00 00 02 00 00 00 FF FF FF FF"), hex("00 00 00 01 30 00 01 00 00 00 01 55"),
           hex("00 00 00 03 26 00 01 FF FF FF FF 00 11 22")}),
      // Cut short in its data, and a huge reference count with little data.
      cat({hex("00 00 00 01 30 00 01 00 00 00 01 55"), hex("00 00 00 02 30 00 01 00 00 00 05 01")}),
      cat({hex("00 00 00 01 30 00 01 00 00 00 01 55"), hex("00 00 00 02 30 FF FF FF FF 00 00")}),
  };
  std::mt19937 rng(2110);
  for (int i = 0; i < 40; ++i) {
    Bytes noise(1 + rng() % 60);
    for (std::uint8_t& b : noise) b = std::uint8_t(rng() % 4 == 0 ? rng() : rng() % 3);
    inputs.push_back(noise);
  }
  for (std::size_t n = 0; n < inputs.size(); ++n) {
    const Bytes& input = inputs[n];
    const Bytes expected = written(read_all(input));
    for (std::size_t split = 0; split <= input.size(); ++split) {
      const Jbig2Source source(ByteView(input).first(split), ByteView(input).subspan(split));
      ASSERT_EQ(streamed(source), expected) << "input " << n << ", split at " << split;
      ASSERT_EQ(jbig2_file_size(source), expected.size()) << "input " << n;
    }
  }
  // The first failure of the output ends the writing and is the result: here the second of
  // the pieces of a file of 2,000 segments of 1 KiB (pieces of about 256 KiB).
  Bytes many;
  for (std::uint32_t i = 0; i < 2000; ++i) {
    many.insert(many.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0});
    many.insert(many.end(), 1024, std::uint8_t(i));
  }
  int calls = 0;
  const Result<void> refused = write_jbig2_file(Jbig2Source(many), [&](ByteView) -> Result<void> {
    if (++calls == 2) return fail(PdfError::decode("full"));
    return {};
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "decode error: full");
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace veltrin
