/*
 * Byte-level scans of the raw file. Search helpers (`find`, `find_all`, and `find_last` in this
 * file) sit on `memmem`. Number readers catch overflow instead of wrapping. `find_startxref` reads
 * the offset after the last keyword near the end. `find_endstream` trims the whitespace before the
 * keyword. `scan_object_headers` jumps from one digit run to the next and tests each run against
 * the pattern `N G obj`, using the local run helpers.
 */
#include "core/document/byte_scan.hpp"

#include <cstring>

namespace veltrin::scan {

namespace {

// A "startxref" that starts before this many final bytes, even one that straddles the window's
// start, is not found.
constexpr std::size_t kStartxrefWindow = 1024;

// The whitespace of the object-header pattern: ASCII space, tab, LF, VT, FF and CR.
bool is_header_space(std::uint8_t b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

// A byte that would continue "obj" into a longer word, as in "objx" or "obj_", rejects the header.
bool is_word(std::uint8_t b) {
  return is_digit(b) || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_';
}

// Parses a run of ASCII digits; none when it does not fit 32 bits.
std::optional<std::uint32_t> digits_u32(ByteView d, std::size_t from, std::size_t to) {
  // The 64-bit total is checked after every digit, so it never overflows: at most 0xFFFFFFFF
  // before a step, times ten plus nine still fits. "4294967296" gives none; callers pass only
  // digit ranges.
  std::uint64_t v = 0;
  for (std::size_t i = from; i < to; ++i) {
    v = v * 10 + (d[i] - '0');
    if (v > 0xFFFF'FFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

// Restarts one byte past each hit, so overlapping occurrences count and the last start is
// returned; none when the needle never occurs.
std::optional<std::size_t> find_last(ByteView data, std::string_view needle) {
  std::optional<std::size_t> last;
  std::size_t from = 0;
  while (auto at = find(data, needle, from)) {
    last = at;
    from = *at + 1;
  }
  return last;
}

std::size_t digit_run_end(ByteView d, std::size_t pos) {
  while (pos < d.size() && is_digit(d[pos])) ++pos;
  return pos;
}

std::size_t header_space_end(ByteView d, std::size_t pos) {
  while (pos < d.size() && is_header_space(d[pos])) ++pos;
  return pos;
}

// Tries the pattern at a digit-run start; the match, or none.
std::optional<ObjectHeader> match_header(ByteView d, std::size_t start) {
  const std::size_t num_end = digit_run_end(d, start);
  std::size_t p = header_space_end(d, num_end);
  // At least one whitespace byte must separate the numbers: "12 0obj" fails when `p == gen_end`.
  if (p == num_end) return std::nullopt;
  const std::size_t gen_start = p;
  const std::size_t gen_end = digit_run_end(d, p);
  if (gen_end == gen_start) return std::nullopt;
  p = header_space_end(d, gen_end);
  if (p == gen_end || !starts_with(d, p, "obj")) return std::nullopt;
  p += 3;
  if (p < d.size() && is_word(d[p])) return std::nullopt;
  // The numbers are parsed after the match is settled, so an oversized number leaves its field
  // empty but still ends the match at `p`.
  return ObjectHeader{start, p, digits_u32(d, start, num_end), digits_u32(d, gen_start, gen_end)};
}

}  // namespace

std::size_t skip_space(ByteView data, std::size_t pos) {
  while (pos < data.size() && is_space(data[pos])) ++pos;
  return pos;
}

bool starts_with(ByteView data, std::size_t pos, std::string_view word) {
  // The `pos <= size` test comes first so that `size - pos` cannot wrap around.
  return pos <= data.size() && data.size() - pos >= word.size() &&
         std::memcmp(data.data() + pos, word.data(), word.size()) == 0;
}

std::optional<std::size_t> find(ByteView data, std::string_view needle, std::size_t from) {
  // An empty needle gives none; `from == size` searches an empty range and finds nothing.
  if (from > data.size() || needle.empty()) return std::nullopt;
  const void* hit =
      memmem(data.data() + from, data.size() - from, needle.data(), needle.size());
  if (hit == nullptr) return std::nullopt;
  return static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data.data());
}

std::vector<std::size_t> find_all(ByteView data, std::string_view needle) {
  std::vector<std::size_t> out;
  std::size_t from = 0;
  while (auto at = find(data, needle, from)) {
    out.push_back(*at);
    // Moving on by the needle's length keeps hits apart: "aa" in "aaa" gives only 0.
    from = *at + needle.size();
  }
  return out;
}

Result<NumberRead> read_number(ByteView bytes) {
  std::size_t i = 0;
  const bool negative = !bytes.empty() && bytes[0] == '-';
  if (negative) i = 1;
  const std::size_t digits_start = i;
  // Accumulated negatively so that the most negative value still fits.
  std::int64_t v = 0;
  // Digits are still consumed after an overflow, so the whole run is taken before failing.
  bool overflow = false;
  for (; i < bytes.size() && is_digit(bytes[i]); ++i) {
    if (__builtin_mul_overflow(v, 10, &v) || __builtin_sub_overflow(v, bytes[i] - '0', &v)) {
      overflow = true;
    }
  }
  if (i == digits_start) return fail(PdfError::syntax("expected number"));
  // Unsigned text equal to 9223372036854775808 reaches INT64_MIN, which cannot be negated; only
  // "-9223372036854775808" may hold it.
  if (!negative && !overflow && v == INT64_MIN) overflow = true;
  if (overflow) return fail(PdfError::syntax("invalid number"));
  // `i` counts the sign too, so "-12" consumes 3.
  return NumberRead{negative ? v : -v, i};
}

Result<std::uint64_t> find_startxref(ByteView data) {
  // Fewer than 9 bytes cannot hold the keyword itself.
  if (data.size() < 9) return fail(PdfError::syntax("PDF too small"));
  const std::size_t window_start =
      data.size() > kStartxrefWindow ? data.size() - kStartxrefWindow : 0;
  const ByteView window = data.subspan(window_start);
  const auto last = find_last(window, "startxref");
  if (!last) return fail(PdfError::no_valid_xref());
  // Adding 9 skips the keyword; the whitespace and digits after it are read from the whole data.
  std::size_t p = skip_space(data, window_start + *last + 9);
  const std::size_t digits_start = p;
  std::uint64_t v = 0;
  for (; p < data.size() && is_digit(data[p]); ++p) {
    // An offset that does not fit 64 bits fails instead of wrapping.
    if (__builtin_mul_overflow(v, 10u, &v) || __builtin_add_overflow(v, data[p] - '0', &v)) {
      return fail(PdfError::no_valid_xref());
    }
  }
  if (p == digits_start) return fail(PdfError::no_valid_xref());
  return v;
}

std::optional<std::size_t> find_endstream(ByteView bytes) {
  auto at = find(bytes, "endstream");
  if (!at) return std::nullopt;
  std::size_t end = *at;
  while (end > 0 && is_space(bytes[end - 1])) --end;
  return end;
}

std::optional<std::size_t> find_trailer_keyword(ByteView data) {
  // Under 8 bytes there is no room for "trailer" plus one byte after it.
  if (data.size() < 8) return std::nullopt;
  // The keyword must end before the last byte: search the data without it.
  const ByteView head = data.first(data.size() - 1);
  return find_last(head, "trailer");
}

std::vector<ObjectHeader> scan_object_headers(ByteView data) {
  std::vector<ObjectHeader> out;
  std::size_t p = 0;
  while (p < data.size()) {
    const void* digit = nullptr;
    // Jump to the next digit; a match can only start at the first digit of a run, since a
    // later start inside the run sees the same continuation with fewer choices.
    for (std::size_t i = p; i < data.size(); ++i) {
      if (is_digit(data[i])) {
        digit = data.data() + i;
        break;
      }
    }
    // No digit left means no further header can start.
    if (digit == nullptr) break;
    const std::size_t start = static_cast<const std::uint8_t*>(digit) - data.data();
    if (auto m = match_header(data, start)) {
      out.push_back(*m);
      // Resuming after "obj" keeps matches from overlapping.
      p = m->end;
    } else {
      // A failed run is skipped whole, as no later start inside it can match.
      p = digit_run_end(data, start);
    }
  }
  return out;
}

}  // namespace veltrin::scan
