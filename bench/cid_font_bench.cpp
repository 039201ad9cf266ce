// The per-glyph path of a page font (decode, text, width, displacement) and the cost of
// building fonts, which the interpreter does for every font of every page.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/font/cid_font.hpp"
// Every heap allocation of the program, so the glyph loop can show that it makes none per glyph.
#include "support/allocation_counter.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace veltrin;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

PDFDict dict(std::initializer_list<std::pair<const char*, PDFObject>> entries) {
  PDFDict d;
  for (const auto& [key, value] : entries) d.insert_or_assign(key, value);
  return d;
}

// Decodes every string and asks each CID what text rendering asks.
void glyph_loop(const char* what, const PDFCIDFont& font, const std::vector<Bytes>& strings) {
  // Reused for every string, since decode_into refills it; reserving 64 here, before the
  // allocation counter is read, keeps this buffer's growth out of the count taken below.
  std::vector<std::uint32_t> cids;
  cids.reserve(64);
  // Read after the reserve and before the loop, so the difference printed later counts only
  // allocations made by decoding and the per-CID lookups.
  const std::size_t allocations_before = veltrin::testing::allocations();
  const auto start = Clock::now();
  double advance = 0;
  std::size_t glyphs = 0, text_bytes = 0;
  for (const Bytes& s : strings) {
    font.decode_into(s, cids);
    for (std::uint32_t cid : cids) {
      // The text length and the advances are summed and printed, so every lookup's result is used
      // by the output.
      if (auto text = font.to_unichr(cid)) text_bytes += text->size();
      advance += font.char_width(cid);
      const CharDisp disp = font.char_disp(cid);
      // horizontal_if yields a pointer only for a horizontal displacement; any other displacement
      // adds nothing to the advance.
      if (const auto* h = disp.horizontal_if()) advance += h->width;
      ++glyphs;
    }
  }
  const double ms = ms_since(start);
  const std::size_t allocations = veltrin::testing::allocations() - allocations_before;
  // ns per glyph is ms * 1e6 / glyphs: for example 80 ms over 4,000,000 glyphs gives 20 ns.
  std::printf("%-34s %8.2f ms for %zu glyphs (%.1f ns/glyph, %zu allocations; advance %.0f, "
              "text %zu bytes)\n",
              what, ms, glyphs, ms * 1e6 / double(glyphs), allocations, advance, text_bytes);
}

}  // namespace

int main() {
  // 200,000 strings of 20 bytes: typical short show-text operands.
  std::vector<Bytes> strings(200'000, Bytes(20));
  for (std::size_t i = 0; i < strings.size(); ++i) {
    for (std::size_t k = 0; k < 20; ++k) {
      // Each byte is 0x20 plus a value below 0x5F, so it stays within 0x20..0x7E; for example i =
      // 1, k = 2 gives 31 + 14 = 45, byte 0x4D.
      strings[i][k] = static_cast<std::uint8_t>(0x20 + (i * 31 + k * 7) % 0x5F);
    }
  }

  const PDFDict helvetica = dict({{"Subtype", PDFObject::name("Type1")},
                                  {"BaseFont", PDFObject::name("Helvetica")},
                                  {"Encoding", PDFObject::name("WinAnsiEncoding")}});
  glyph_loop("Type1 Helvetica WinAnsi", PDFCIDFont::create(helvetica), strings);

  PDFArray widths;
  // 224 widths starting at FirstChar 32 cover codes 32 through 255, each 500 plus its offset, so
  // code 0x41 (offset 33) has width 533.
  for (int i = 0; i < 224; ++i) widths.push_back(PDFObject::integer(500 + i));
  const PDFDict truetype = dict({{"Subtype", PDFObject::name("TrueType")},
                                 {"BaseFont", PDFObject::name("ABCDEF+Arial")},
                                 {"FirstChar", PDFObject::integer(32)},
                                 {"Widths", PDFObject::array(widths)}});
  glyph_loop("TrueType with Widths", PDFCIDFont::create(truetype), strings);

  std::string tounicode = "1000 beginbfchar\n";
  char line[64];
  for (int cid = 0; cid < 1000; ++cid) {
    // One bfchar line per CID: 0x2000 + cid maps to 0x4E00 + cid, covering CIDs 0x2000 to 0x23E7.
    std::snprintf(line, sizeof line, "<%04X> <%04X>\n", 0x2000 + cid, 0x4E00 + cid);
    tounicode += line;
  }
  tounicode += "endbfchar\n";
  PDFArray w;
  // W in the form start [w1 w2 ...]: CID 0x2000 + i gets 900 + i % 50, so 0x2033 (i = 51) gets
  // 901.
  w.push_back(PDFObject::integer(0x2000));
  PDFArray list;
  for (int i = 0; i < 1000; ++i) list.push_back(PDFObject::integer(900 + i % 50));
  w.push_back(PDFObject::array(list));
  const PDFDict type0 = dict({{"Encoding", PDFObject::name("Identity-H")},
                              {"W", PDFObject::array(w)}});
  const PDFCIDFont cid_font = PDFCIDFont::new_with_ttf_and_cid2unicode(
      type0, as_bytes(tounicode), std::nullopt, true, std::nullopt, nullptr);
  std::vector<Bytes> wide(strings.size(), Bytes(20));
  for (std::size_t i = 0; i < wide.size(); ++i) {
    for (std::size_t k = 0; k < 20; k += 2) {
      // Each pair of bytes is one big-endian CID inside the 1000 CIDs that ToUnicode and W cover;
      // for example i = 0, k = 2 gives 0x200A, bytes 0x20 and 0x0A.
      const unsigned cid = 0x2000 + (i * 13 + k * 5) % 1000;
      wide[i][k] = static_cast<std::uint8_t>(cid >> 8);
      wide[i][k + 1] = static_cast<std::uint8_t>(cid);
    }
  }
  glyph_loop("Type0 Identity-H, W and ToUnicode", cid_font, wide);

  const struct {
    const char* what;
    const PDFDict* spec;
    bool type0;
    // A null pointer passes no ToUnicode data to the build.
    const std::string* tounicode;
  } builds[] = {{"build Type1 Helvetica WinAnsi", &helvetica, false, nullptr},
                {"build TrueType with Widths", &truetype, false, nullptr},
                {"build Type0 with W and ToUnicode", &type0, true, &tounicode}};
  for (const auto& b : builds) {
    const int rounds = 2000;
    const auto start = Clock::now();
    double sum = 0;
    for (int r = 0; r < rounds; ++r) {
      const PDFCIDFont font = PDFCIDFont::new_with_ttf_and_cid2unicode(
          *b.spec, b.tounicode ? std::optional<ByteView>(as_bytes(*b.tounicode)) : std::nullopt,
          std::nullopt, b.type0, std::nullopt, nullptr);
      // Summed and printed so every built font is used.
      sum += font.char_width(0x41);
    }
    // Milliseconds times 1000 over the rounds gives microseconds per font: 50 ms for 2000 rounds
    // is 25 us.
    std::printf("%-34s %8.1f us per font (%.0f)\n", b.what, ms_since(start) * 1000 / rounds, sum);
  }
  return 0;
}
