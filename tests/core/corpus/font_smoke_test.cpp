// Every font of the sample collection builds into a font whose answers are sane: the font
// dictionaries are prepared the way the interpreter prepares them (references of the entries the
// constructor reads resolved, a Type0 font's descendant merged in, ToUnicode and FontFile2
// decoded).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "core/font/cid_font.hpp"
#include "support/corpus_support.hpp"

namespace veltrin {
namespace {

// Copies the value behind a possibly indirect object into an optional, so a reference that fails
// to resolve reads as an absent entry rather than an error.
std::optional<PDFObject> resolved(const PDFDocument& doc, const PDFObject& obj) {
  auto r = doc.resolve(obj);
  return r ? std::optional<PDFObject>(std::move(*r)) : std::nullopt;
}

// Gives no bytes when the entry is missing, does not resolve, is not a stream, or fails to decode.
// A font with a broken ToUnicode or FontFile2 is then built without it instead of failing the
// test.
std::optional<Bytes> stream_bytes(const PDFDocument& doc, const PDFObject* obj) {
  if (obj == nullptr) return std::nullopt;
  auto value = resolved(doc, *obj);
  if (!value || !value->stream_if()) return std::nullopt;
  auto bytes = doc.decode_stream(*value->stream_if());
  return bytes ? std::optional<Bytes>(std::move(*bytes)) : std::nullopt;
}

// Running counts over every font of every file. Each counter rises by at most one per font, which
// is what lets the final check compare with_text against fonts.
struct Tally {
  std::size_t fonts = 0, with_text = 0, with_text_map = 0, one_byte = 0, type0 = 0;
  std::size_t widths_checked = 0;
};

// The spec is taken by value because it is rewritten here (descendant merged, references resolved)
// before the constructor sees it.
void check_font(const PDFDocument& doc, const std::string& resource, PDFDict spec, Tally& tally) {
  SCOPED_TRACE(resource);
  const PDFObject* subtype = dict_get(spec, "Subtype");
  const bool is_type0 = subtype && subtype->name_if() && *subtype->name_if() == "Type0";
  // For a Type0 font, the first descendant's dictionary becomes the base, and the parent's
  // ToUnicode and Encoding override it. An empty array, or a descendant that is not a dictionary,
  // leaves the spec unchanged.
  if (is_type0) {
    const PDFObject* fonts = dict_get(spec, "DescendantFonts");
    auto array = fonts ? resolved(doc, *fonts) : std::nullopt;
    if (array && array->array_if() && !array->array_if()->empty()) {
      if (auto desc = resolved(doc, array->array_if()->front()); desc && desc->dict_if()) {
        PDFDict merged = *desc->dict_if();
        for (const char* key : {"ToUnicode", "Encoding"}) {
          if (const PDFObject* v = dict_get(spec, key)) merged.insert_or_assign(key, *v);
        }
        spec = std::move(merged);
      }
    }
  }
  // Only these four entries are resolved, and only when they hold a reference. A reference that
  // fails to resolve stays in place.
  for (const char* key : {"Encoding", "Widths", "W", "FontDescriptor"}) {
    auto it = spec.find(key);
    if (it == spec.end() || !it->second.is_ref()) continue;
    if (auto v = resolved(doc, it->second)) it->second = std::move(*v);
  }
  const std::optional<Bytes> tounicode = stream_bytes(doc, dict_get(spec, "ToUnicode"));
  std::optional<Bytes> ttf;
  // FontFile2 is looked for only once the loop above has turned FontDescriptor into a dictionary.
  if (const PDFObject* fd = dict_get(spec, "FontDescriptor"); fd && fd->dict_if()) {
    ttf = stream_bytes(doc, dict_get(*fd->dict_if(), "FontFile2"));
  }
  // The views point into tounicode and ttf, which stay alive until check_font returns.
  const PDFCIDFont font = PDFCIDFont::new_with_ttf_and_cid2unicode(
      spec, tounicode ? std::optional<ByteView>(*tounicode) : std::nullopt,
      ttf ? std::optional<ByteView>(*ttf) : std::nullopt, is_type0, resource, nullptr);

  ++tally.fonts;
  tally.with_text_map += font.unicode_map().has_value();
  // A font exposing a cid2unicode table counts as one-byte. Type0 fonts are expected to expose
  // none.
  tally.one_byte += font.cid2unicode() != nullptr;
  tally.type0 += is_type0;
  if (is_type0) {
    EXPECT_EQ(font.cid2unicode(), nullptr);
  }
  EXPECT_TRUE(font.fontname().has_value());
  EXPECT_TRUE(std::isfinite(font.get_descent()));
  bool speaks = false;
  // CIDs 0 to 599 are probed whether or not the font defines them. Every width must be finite, and
  // one mapped CID is enough for the font to count as having text.
  for (std::uint32_t cid = 0; cid < 600; ++cid) {
    ASSERT_TRUE(std::isfinite(font.char_width(cid))) << cid;
    speaks |= font.to_unichr(cid).has_value();
    (void)font.char_disp(cid);
  }
  tally.with_text += speaks;
  // All 256 byte values, in order. A font with cid2unicode must decode each byte to exactly one
  // CID.
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  const auto cids = font.decode(all);
  if (font.cid2unicode()) {
    EXPECT_EQ(cids.size(), 256u);
  }

  // A simple font's Widths give its widths.
  const PDFObject* first = dict_get(spec, "FirstChar");
  const PDFObject* widths = dict_get(spec, "Widths");
  // Only simple fonts with an integer FirstChar, a Widths array and no W are checked. Entry i is
  // code FirstChar + i in thousandths. For example, FirstChar 32 with Widths[1] = 278 expects
  // char_width(33) == 0.278. Entries that are not numbers are skipped.
  if (!is_type0 && first && first->int_if() && widths && widths->array_if() &&
      !dict_get(spec, "W")) {
    const PDFArray& w = *widths->array_if();
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (auto value = w[i].number_if()) {
        EXPECT_EQ(font.char_width(static_cast<std::uint32_t>(*first->int_if() + i)),
                  *value * 0.001);
        ++tally.widths_checked;
      }
    }
  }
}

// Fonts are gathered from each page's Font resource dictionary in page order.
TEST(CorpusFonts, EveryFontBuilds) {
  const auto files = testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the project";
  Tally tally;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    auto doc = testing::open_corpus_file(path, 1024);
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    std::set<std::uint32_t> seen;
    PageIterator it = (*doc)->create_pages();
    while (auto page = it.next()) {
      if (!*page) continue;
      const PDFObject* fonts = dict_get((*page)->resources, "Font");
      auto font_dict = fonts ? resolved(**doc, *fonts) : std::nullopt;
      if (!font_dict || !font_dict->dict_if()) continue;
      for (const auto& [resource, value] : *font_dict->dict_if()) {
        // seen is rebuilt per file because object ids belong to one document. A font given
        // directly rather than by reference has no id and is checked on every page that lists it.
        if (const PDFObjRef* ref = value.ref_if(); ref && !seen.insert(ref->objid).second) {
          continue;
        }
        auto spec = resolved(**doc, value);
        if (spec && spec->dict_if()) check_font(**doc, resource, *spec->dict_if(), tally);
      }
    }
  }
  // The collection holds simple and composite fonts, every one with text.
  EXPECT_GT(tally.fonts, 50u);
  // These floors guard against the collection, or the font preparation above, silently yielding
  // far fewer fonts of each kind.
  EXPECT_GT(tally.type0, 5u);
  EXPECT_GT(tally.one_byte, 20u);
  EXPECT_GT(tally.with_text_map, 30u);
  // Every font must map at least one of CIDs 0 to 599 to text.
  EXPECT_EQ(tally.with_text, tally.fonts);
  EXPECT_GT(tally.widths_checked, 1000u);
  // The totals are printed so a run shows how much was actually exercised.
  std::printf("%zu fonts, %zu Type0, %zu one-byte, %zu with text, %zu with a text map, %zu widths "
              "checked\n",
              tally.fonts, tally.type0, tally.one_byte, tally.with_text, tally.with_text_map,
              tally.widths_checked);
}

}  // namespace
}  // namespace veltrin
