// The per-glyph paths of the font layer: code-map decoding, Unicode-map lookups, building a
// ToUnicode map and an encoding, and inverting a real TrueType cmap.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/font/cmap.hpp"
#include "core/font/encoding.hpp"
#include "core/font/tounicode.hpp"
#include "core/font/truetype.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  using namespace veltrin;
  Bytes text(4'000'000);
  // Bytes are i * 7 + 3 cut to 8 bits: i = 0 gives 3, i = 37 gives 262, stored as 6.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>(i * 7 + 3);

  CMap ranges;
  // One range from 0000 to FFFF starting at CID 0, so every two bytes decode to the CID equal to
  // their value.
  ranges.add_cid_range(Bytes{0x00, 0x00}, Bytes{0xFF, 0xFF}, 0);
  const DynCMap maps[] = {DynCMap(ranges), DynCMap(IdentityCMap{}), DynCMap(IdentityCMapByte{})};
  const char* names[] = {"2-byte range CMap", "IdentityCMap", "IdentityCMapByte"};
  for (int m = 0; m < 3; ++m) {
    const auto start = Clock::now();
    std::uint64_t sum = 0, count = 0;
    // The CID sum and count are printed, so every decoded CID is used.
    for (std::uint32_t cid : maps[m].decode(text)) {
      sum += cid;
      ++count;
    }
    std::printf("decode %-18s %8.2f ms for %zu bytes (%llu cids, sum %llu)\n", names[m],
                ms_since(start), text.size(), static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(sum));
  }

  std::string stream = "/CIDInit /ProcSet findresource begin\n5000 beginbfchar\n";
  char line[64];
  for (int cid = 0; cid < 5000; ++cid) {
    std::snprintf(line, sizeof line, "<%04X> <%04X>\n", cid, 0x4E00 + cid);
    stream += line;
  }
  stream += "endbfchar\n100 beginbfrange\n";
  for (int r = 0; r < 100; ++r) {
    // Range r covers 0x2000 + 256r through 0x2000 + 256r + 255, starting at 0x100 + r; the last
    // range ends at 0x83FF, so the lookup loop up to 0x8500 also probes CIDs with no mapping
    // (0x1388 to 0x1FFF and 0x8400 to 0x84FF).
    std::snprintf(line, sizeof line, "<%04X> <%04X> <%04X>\n", 0x2000 + 256 * r,
                  0x2000 + 256 * r + 255, 0x100 + r);
    stream += line;
  }
  stream += "endbfrange\nend\n";
  auto start = Clock::now();
  UnicodeMap map;
  // The map is rebuilt 20 times and the total time is divided by 20.
  for (int round = 0; round < 20; ++round) map = parse_tounicode_cmap(as_bytes(stream));
  std::printf("parse ToUnicode (5000 bfchar, 100 bfrange, %zu bytes) %8.3f ms each\n",
              stream.size(), ms_since(start) / 20);
  start = Clock::now();
  std::size_t chars = 0;
  for (int round = 0; round < 100; ++round) {
    for (std::uint32_t cid = 0; cid < 0x8500; ++cid) {
      if (auto t = map.get_unichr(cid)) chars += t->size();
    }
  }
  std::printf("get_unichr x %d %8.2f ms (%zu bytes of text)\n", 100 * 0x8500, ms_since(start),
              chars);

  start = Clock::now();
  // A Differences list placing the name quotesingle at code 39.
  const std::vector<DiffEntry> diff = {DiffEntry::code(39), DiffEntry::name("quotesingle")};
  std::size_t entries = 0;
  for (int round = 0; round < 1000; ++round) {
    entries += EncodingDB::get_encoding("WinAnsiEncoding", diff).size();
  }
  std::printf("get_encoding x 1000 %8.2f ms (%zu entries)\n", ms_since(start), entries);

  // If the file is missing, the bytes are empty and this timing is skipped.
  const char* ttf = "/usr/share/matplotlib/mpl-data/fonts/ttf/DejaVuSans.ttf";
  std::ifstream in(ttf, std::ios::binary);
  const Bytes font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!font.empty()) {
    start = Clock::now();
    std::size_t glyphs = 0;
    for (int round = 0; round < 20; ++round) {
      // Only the last round's glyph count is kept for printing.
      if (auto m = create_unicode_map_from_ttf(font)) glyphs = m->cid2unichr.size();
    }
    std::printf("TrueType cmap of %s: %zu glyphs, %8.2f ms each\n", ttf, glyphs,
                ms_since(start) / 20);
  }
  return 0;
}
