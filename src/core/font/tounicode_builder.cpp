#include "core/font/tounicode_builder.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "core/font/font_text.hpp"
#include "core/font/tounicode.hpp"
#include "core/limits.hpp"

namespace veltrin {
namespace {

constexpr std::uint64_t kCodeSpace = std::uint64_t{1} << 32;

struct OffsetRun {
  std::uint64_t first;
  std::uint64_t last;  // inclusive
};

// The offsets in [0, count) at which c + offset (modulo 2^32) is a scalar value, as ascending
// runs. There are two runs of scalar values, and each may wrap around 2^32 once, so at most four
// runs come out, and the work does not depend on the span of the line.
std::vector<OffsetRun> scalar_offsets(std::uint32_t c, std::uint64_t count) {
  constexpr std::array<OffsetRun, 2> kScalars = {{{0, 0xD7FF}, {0xE000, 0x10FFFF}}};
  std::vector<OffsetRun> runs;
  auto keep = [&](std::uint64_t first, std::uint64_t last) {
    if (first >= count) return;
    runs.push_back({first, std::min(last, count - 1)});
  };
  for (const OffsetRun& s : kScalars) {
    const std::uint64_t first = (s.first + kCodeSpace - c) % kCodeSpace;
    const std::uint64_t last = first + (s.last - s.first);
    if (last < kCodeSpace) {
      keep(first, last);
    } else {
      keep(first, kCodeSpace - 1);
      keep(0, last - kCodeSpace);
    }
  }
  std::sort(runs.begin(), runs.end(),
            [](const OffsetRun& a, const OffsetRun& b) { return a.first < b.first; });
  return runs;
}

}  // namespace

ToUnicodeBuilder::ToUnicodeBuilder(UnicodeMap& map)
    : map_(map), budget_(limits::kMaxToUnicodeEntries) {}

bool ToUnicodeBuilder::take() {
  if (budget_ == 0) return false;
  --budget_;
  return true;
}

void ToUnicodeBuilder::bfchar(std::string_view src, std::string_view dst) {
  auto cid = parse_hex_value(src);
  auto text = parse_hex_bytes(dst);
  if (cid && text && take()) map_.add_cid2unichr_bytes(*cid, *text);
}

std::optional<CidSpan> ToUnicodeBuilder::span(std::string_view lo, std::string_view hi) {
  auto l = parse_hex_value(lo);
  auto h = parse_hex_value(hi);
  if (!l || !h) return std::nullopt;
  return CidSpan{*l, *h};
}

void ToUnicodeBuilder::bfrange(CidSpan span, std::string_view dst) {
  if (auto text = parse_hex_bytes(dst); text && take()) map_.add_bf_range(span.lo, span.hi, *text);
}

bool ToUnicodeBuilder::bfrange_item(CidSpan span, std::uint64_t index, std::string_view dst) {
  const std::uint64_t cid = std::uint64_t{span.lo} + index;
  if (cid > span.hi || exhausted()) return false;
  if (auto text = parse_hex_bytes(dst); text && take()) {
    map_.add_cid2unichr_bytes(static_cast<std::uint32_t>(cid), *text);
  }
  return true;
}

void ToUnicodeBuilder::cidchar(std::string_view cid_token, std::string_view number) {
  auto cid = parse_hex_value(cid_token);
  auto cp = parse_unsigned(trim_white(number), 10);
  if (cid && cp && is_scalar_value(*cp) && take()) map_.add_cid2unichr(*cid, char_text(*cp));
}

void ToUnicodeBuilder::cidrange(std::string_view lo_token, std::string_view hi_token,
                                std::string_view number) {
  auto lo = parse_hex_value(lo_token);
  auto hi = parse_hex_value(hi_token);
  auto c = parse_unsigned(trim_white(number), 10);
  if (!lo || !hi || !c || *hi < *lo) return;
  // Only the offsets that land on a scalar value are visited: a line may span all 2^32 CIDs.
  for (const OffsetRun& run : scalar_offsets(*c, std::uint64_t{*hi} - *lo + 1)) {
    for (std::uint64_t offset = run.first; offset <= run.last; ++offset) {
      if (!take()) return;
      const auto cid = static_cast<std::uint32_t>(*lo + offset);
      const auto cp = static_cast<char32_t>((*c + offset) % kCodeSpace);
      map_.add_cid2unichr(cid, char_text(cp));
    }
  }
}

}  // namespace veltrin
