// Filter chains of image streams: how names meet their parameters, what each stage undoes, and
// where the size limit stops a stage.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/image/decode_limited.hpp"
#include "core/image/filters.hpp"
#include "image_support.hpp"
#include "support/codec_encoders.hpp"

namespace veltrin {
namespace {

using testing::ascii85_encode;
using testing::asciihex_encode;
using testing::stream_of;
using testing::text;
using testing::zlib_compress;

// "Name:P" for a filter whose parameters hold Predictor P, "Name:d" for other parameters,
// "Name:-" for none; joined by "|".
std::string describe(const FilterList& filters) {
  std::string out;
  for (const ImageFilter& f : filters) {
    if (!out.empty()) out += '|';
    out += f.name + ':';
    if (f.params == nullptr) {
      out += '-';
    } else if (const PDFObject* p = dict_get(*f.params, "Predictor"); p && p->int_if()) {
      out += std::to_string(*p->int_if());
    } else {
      out += 'd';
    }
  }
  return out;
}

TEST(GetFilters, PairsNamesWithParameters) {
  struct Case {
    const char* dict;
    const char* expected;
  } cases[] = {
      {"<< >>", ""},
      {"<< /Length 3 >>", ""},
      {"<< /Filter 4 0 R /DecodeParms << /Predictor 12 >> >>", ""},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 12 >> >>", "FlateDecode:12"},
      {"<< /Filter [/FlateDecode] /DecodeParms 5 0 R >>", "FlateDecode:-"},
      // A number keeps its place: the dictionary still goes with the third name.
      {"<< /Filter [/ASCIIHexDecode 5 /FlateDecode] "
       "/DecodeParms [null null << /Predictor 11 >>] >>",
       "ASCIIHexDecode:-|FlateDecode:11"},
      {"<< /Filter [/A85 /Fl] /DecodeParms [<< /Predictor 12 >> << /Predictor 2 >> << >>] >>",
       "A85:12|Fl:2"},
      {"<< /Filter [/A85 /Fl] /DecodeParms [null] >>", "A85:-|Fl:-"},
      // One dictionary for a chain belongs to its first Flate or LZW stage...
      {"<< /Filter [/ASCII85Decode /FlateDecode] /DecodeParms << /Predictor 12 >> >>",
       "ASCII85Decode:-|FlateDecode:12"},
      {"<< /Filter [/ASCII85Decode /FlateDecode] /DecodeParms [<< /Predictor 12 >>] >>",
       "ASCII85Decode:-|FlateDecode:12"},
      {"<< /Filter [/LZW /Fl] /DecodeParms << /Predictor 12 >> >>", "LZW:12|Fl:-"},
      {"<< /Filter [/A85 /DCTDecode] /DecodeParms << /ColorTransform 0 >> >>",
       "A85:-|DCTDecode:-"},
      // ... and JBIG2 still finds its globals in it.
      {"<< /Filter [/FlateDecode /JBIG2Decode] /DecodeParms << /JBIG2Globals 7 0 R >> >>",
       "FlateDecode:d|JBIG2Decode:d"},
      {"<< /Filter [/CCITTFaxDecode] /DecodeParms [<< /K -1 >>] >>", "CCITTFaxDecode:d"},
  };
  for (const Case& c : cases) {
    const PDFStream stream = stream_of(c.dict, "");
    EXPECT_EQ(describe(get_filters(stream)), c.expected) << c.dict;
  }
}

std::string decode(std::string_view dict, std::string_view raw, MaxLen max_len = std::nullopt) {
  const PDFStream stream = stream_of(dict, raw);
  Result<Bytes> out =
      decode_stream_data_limited(stream.get_rawdata(), get_filters(stream), max_len);
  if (!out) return "<" + out.error().message() + ">";
  return text(*out);
}

TEST(DecodeLimited, UndoesTheChainUpToAnImageCodec) {
  const std::string hello = zlib_compress("hello");
  EXPECT_EQ(decode("<< /Length 3 >>", "raw bytes"), "raw bytes");
  EXPECT_EQ(decode("<< /Filter 4 0 R >>", hello), hello);
  EXPECT_EQ(decode("<< /Filter /FlateDecode >>", hello), "hello");
  EXPECT_EQ(decode("<< /Filter /flatedecode >>", hello), "hello");
  EXPECT_EQ(decode("<< /Filter /FL >>", hello), "hello");
  EXPECT_EQ(decode("<< /Filter /ahx >>", "68 69>"), "hi");
  EXPECT_EQ(decode("<< /Filter [/AHx /Fl] >>", asciihex_encode(hello)), "hello");
  EXPECT_EQ(decode("<< /Filter /RL >>", testing::runlength_encode("aaaaab")), "aaaaab");
  EXPECT_EQ(decode("<< /Filter /LZWDecode /DecodeParms << /EarlyChange 0 >> >>",
                   testing::lzw_encode("abcabcabc", 0)),
            "abcabcabc");
  // The image codec's data comes out as it is: the second Flate is not undone.
  EXPECT_EQ(decode("<< /Filter [/FlateDecode /DCTDecode /FlateDecode] >>",
                   zlib_compress(zlib_compress("jpeg"))),
            zlib_compress("jpeg"));
  // Fax data stays encoded; a predictor named for an unknown filter still runs.
  EXPECT_EQ(decode("<< /Filter /CCITTFaxDecode >>", "fax"), "fax");
  EXPECT_EQ(decode("<< /Filter /Crypt /DecodeParms << /Predictor 2 /Colors 1 /Columns 3 >> >>",
                   std::string("\x01\x01\x01", 3)),
            std::string("\x01\x02\x03", 3));
}

TEST(DecodeLimited, LoneParametersRunAfterTheCompressionOnly) {
  // Two rows of "Up" filtered data: the predictor must see the inflated rows, not the ASCII85
  // text in front of them.
  const std::string rows("\x02\x01\x02\x02\x01\x01", 6);
  EXPECT_EQ(decode("<< /Filter [/ASCII85Decode /FlateDecode] /DecodeParms << /Predictor 12 "
                   "/Columns 2 >> >>",
                   ascii85_encode(zlib_compress(rows))),
            std::string("\x01\x02\x02\x03", 4));
}

TEST(DecodeLimited, Predictors) {
  struct Case {
    const char* parms;
    std::string data;
    std::string expected;
  } cases[] = {
      // TIFF: rows of Colors * Columns bytes, each byte after the first pixel adds the one
      // a pixel before it.
      {"/Predictor 2 /Colors 3 /Columns 2", std::string("\x01\x02\x03\x01\x01\x01\x05", 7),
       std::string("\x01\x02\x03\x02\x03\x04\x05", 7)},
      {"/Predictor 2 /Colors 1 /Columns 2 /BitsPerComponent 16", "\x01\x01", "\x01\x01"},
      {"/Predictor 2 /Colors 1 /Columns 0", "\x01\x01", "\x01\x01"},
      {"/Predictor 2 /Colors -1 /Columns 3", "\x01\x01", "\x01\x01"},
      // PNG: the incomplete last row is dropped; rows of 1-bit samples round up to whole bytes.
      {"/Predictor 12 /Columns 4", std::string("\x00\x01\x02\x03\x04\x01\x01\x01\x01", 9),
       "\x01\x02\x03\x04"},
      {"/Predictor 10 /Columns 10 /BitsPerComponent 1",
       std::string("\x00\xF0\x80\x02\x0F\x40", 6), std::string("\xF0\x80\xFF\xC0", 4)},
      {"/Predictor 12 /Columns 3", std::string("\x01\x01\x01\x01\x04\x01\x01\x01", 8),
       std::string("\x01\x02\x03\x02\x03\x04", 6)},  // Sub, then Paeth
      {"/Predictor 12 /Columns 2", std::string("\x00\x01\x01\x05\x01\x01", 6),
       "<decode error: invalid PNG predictor>"},
      // Columns far beyond the data: no row at all, and nothing allocated for one.
      {"/Predictor 12 /Columns 35184372088832", "\x00\x01\x02", ""},
      {"/Predictor 12 /Columns -4", "\x00\x01\x02", ""},
      // Predictor values that do not apply, and parameters of the wrong kind.
      {"/Predictor 1 /Columns 1", "\x05\x07", "\x05\x07"},
      {"/Predictor 12.0 /Columns 1", "\x05\x07", "\x05\x07"},
      {"/Predictor 12 /Columns 1.0", std::string("\x00\x05\x02\x01", 4), "\x05\x06"},
  };
  for (const Case& c : cases) {
    const std::string dict =
        std::string("<< /Filter /FlateDecode /DecodeParms << ") + c.parms + " >> >>";
    EXPECT_EQ(decode(dict, zlib_compress(c.data)), c.expected) << c.parms;
  }
}

TEST(DecodeLimited, StagesStopAtTheLimit) {
  const std::string hundred(100, 'x');
  const std::string fl = "<< /Filter /FlateDecode >>";
  EXPECT_EQ(decode(fl, zlib_compress(hundred), 100), hundred);
  EXPECT_EQ(decode(fl, zlib_compress(hundred + "y"), 100),
            "<decode error: decoded data exceeds expected size (101 > 100)>");
  EXPECT_EQ(decode(fl, zlib_compress(hundred + "y")), hundred + "y");

  // The other decoders stop one byte past the limit, and the error names that length.
  const std::string twenty(20, 'a');
  const std::string over = "<decode error: decoded data exceeds expected size (11 > 10)>";
  EXPECT_EQ(decode("<< /Filter /A85 >>", ascii85_encode(twenty), 10), over);
  EXPECT_EQ(decode("<< /Filter /AHx >>", asciihex_encode(twenty), 10), over);
  EXPECT_EQ(decode("<< /Filter /RL >>", testing::runlength_encode(twenty), 10), over);
  EXPECT_EQ(decode("<< /Filter /LZW >>", testing::lzw_encode(twenty), 10), over);
  EXPECT_EQ(decode("<< /Filter /LZW >>", testing::lzw_encode(twenty), 20), twenty);

  // The predictor's output is held to the limit too.
  EXPECT_EQ(decode("<< /Filter /Crypt /DecodeParms << /Predictor 2 >> >>", "abc", 2),
            "<decode error: decoded data exceeds expected size (3 > 2)>");
}

// The work counted over the stages of a chain and over chains that share it, and the cap that
// stops any stage where the work would pass it.
TEST(DecodeLimited, WorkIsCountedAndCapped) {
  struct Case {
    const char* what;
    std::string dict;
    std::string raw;
    std::optional<std::uint64_t> cap;
    std::uint64_t made;
    bool capped;
  };
  const std::string thousand(1000, 'a');
  const std::string chain = "<< /Filter [/AHx /Fl] >>";
  const std::string tiff = "<< /Predictor 2 /Columns 10 >>";
  const std::string predictors_only =
      "<< /Filter [/X /X /X] /DecodeParms [" + tiff + " " + tiff + " " + tiff + "] >>";
  const Case cases[] = {
      {"two stages", chain, asciihex_encode(zlib_compress(thousand)), std::nullopt,
       zlib_compress(thousand).size() + 1000, false},
      // The cap holds what a file could not stand for, all but the largest buffer: here the
      // hex stage's output.
      {"within the cap", chain, asciihex_encode(zlib_compress(thousand)), 1000,
       zlib_compress(thousand).size() + 1000, false},
      // The cap stops the second stage where it leaves off: 500 bytes in all, and one more.
      {"Flate at the cap", chain, asciihex_encode(zlib_compress(thousand)),
       zlib_compress(thousand).size() + 500, zlib_compress(thousand).size() + 1000, true},
      {"ASCIIHex at the cap", "<< /Filter /AHx >>", asciihex_encode(thousand), 500, 501, true},
      {"ASCII85 at the cap", "<< /Filter /A85 >>", ascii85_encode(thousand), 500, 501, true},
      {"RunLength at the cap", "<< /Filter /RL >>", testing::runlength_encode(thousand), 500,
       501, true},
      {"LZW at the cap", "<< /Filter /LZW >>", testing::lzw_encode(thousand), 500, 501, true},
      {"a failure below the cap is no cap's", "<< /Filter /Fl >>", "not zlib", 500, 0, false},
      // A predictor behind a filter that decodes nothing copies the data: each copy counts.
      {"predictors of filters that decode nothing", predictors_only, thousand, std::nullopt, 3000,
       false},
      {"predictors of filters that decode nothing, at the cap", predictors_only, thousand, 1500,
       3000, true},
  };
  for (const Case& c : cases) {
    const PDFStream stream = stream_of(c.dict, c.raw);
    DecodeWork work;
    work.cap = c.cap;
    Result<Bytes> out =
        decode_stream_data_limited(stream.get_rawdata(), get_filters(stream), 5000, &work);
    EXPECT_EQ(out.has_value(), !c.capped && c.made > 0) << c.what;
    EXPECT_EQ(work.made, c.made) << c.what;
    EXPECT_EQ(work.capped, c.capped) << c.what;
  }
  // Later decodings add to the first, and the cap holds all but the largest buffer: each run's
  // last decoding is the first to take them past the cap, and the ones before it pass.
  struct Run {
    const char* what;
    std::uint64_t cap;
    std::vector<std::size_t> sizes;  // bytes each decoding makes
    std::uint64_t made;
    std::uint64_t largest;
  };
  const Run runs[] = {
      // The third is stopped one byte past the 500 the cap leaves it.
      {"well within the cap", 1500, {1000, 1000, 1000}, 2501, 1000},
      // All but the largest come to exactly the cap, then one byte more.
      {"at the cap", 1000, {1000, 1000, 1}, 2001, 1000},
      // The second may make 1,000 bytes, and is stopped one past them.
      {"a decoding one byte past what the cap leaves it", 1000, {1000, 1001}, 2001, 1001},
  };
  for (const Run& run : runs) {
    DecodeWork work;
    work.cap = run.cap;
    for (std::size_t i = 0; i < run.sizes.size(); ++i) {
      const PDFStream hex =
          stream_of("<< /Filter /AHx >>", asciihex_encode(std::string(run.sizes[i], 'a')));
      const bool last = i + 1 == run.sizes.size();
      EXPECT_EQ(decode_stream_data_limited(hex.get_rawdata(), get_filters(hex), 5000, &work)
                    .has_value(),
                !last)
          << run.what << ", decoding " << i;
      EXPECT_EQ(work.capped, last) << run.what << ", decoding " << i;
    }
    EXPECT_EQ(work.made, run.made) << run.what;
    EXPECT_EQ(work.largest, run.largest) << run.what;
  }
}

TEST(DecodeLimited, EncodedStagesMayExceedTheLimitOfTheImage) {
  // Twelve bytes of pixels take more than twelve once deflated: the ASCII stage in front of
  // the compression must hold them.
  const std::string pixels = "abcdefghijkl";
  const std::string packed = zlib_compress(pixels);
  ASSERT_GT(packed.size(), pixels.size());
  EXPECT_EQ(decode("<< /Filter [/AHx /Fl] >>", asciihex_encode(packed), 12), pixels);
  EXPECT_EQ(decode("<< /Filter [/A85 /Fl] >>", ascii85_encode(packed), 12), pixels);
  // The encoded form is bounded as well: twice the limit and a little more.
  EXPECT_EQ(intermediate_limit(12), 4120u);
  EXPECT_EQ(intermediate_limit(std::nullopt), std::nullopt);
  EXPECT_EQ(intermediate_limit(268'435'456), 268'435'456u);
  const std::string noise(5000, 'q');
  EXPECT_EQ(decode("<< /Filter [/AHx /Fl] >>", asciihex_encode(noise), 12),
            "<decode error: decoded data exceeds expected size (4121 > 4120)>");
}

TEST(DecodeLimited, FlateDamage) {
  const std::string whole = zlib_compress(std::string(5000, 'z') + "tail", 0);
  // Cut short: what could be inflated is the result.
  const std::string cut = decode("<< /Filter /Fl >>", whole.substr(0, whole.size() / 2));
  EXPECT_GT(cut.size(), 1000u);
  EXPECT_EQ(cut, std::string(cut.size(), 'z'));
  EXPECT_EQ(decode("<< /Filter /Fl >>", ""), "");
  // Corrupt data fails with the inflater's own words.
  EXPECT_EQ(decode("<< /Filter /Fl >>", "\x78\x9c\xff\xff\xff\xff"),
            "<decode error: FlateDecode error: invalid block type>");
  EXPECT_EQ(decode("<< /Filter /Fl >>", "not zlib"),
            "<decode error: FlateDecode error: incorrect header check>");
}

}  // namespace
}  // namespace veltrin
