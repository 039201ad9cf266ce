/*
 * Finds each /MediaBox and /CropBox key in a copy of the raw file bytes. When the key is followed
 * by a bracketed run of exactly four numbers, it swaps the number tokens so that the smaller x and
 * the smaller y come first. Only whole tokens change places, and the whitespace between them stays
 * put, so the array and the file keep their byte lengths. The number reader accepts decimal and
 * exponent forms as well as inf and nan, and maps values out of double range to infinity or zero.
 */
#include "core/document/repair.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace veltrin {

namespace {

// NUL and vertical tab are not whitespace here, unlike in object syntax.
bool is_box_space(std::uint8_t b) { return b == ' ' || b == '\t' || b == '\n' || b == '\f' || b == '\r'; }

bool is_digit(std::uint8_t b) { return b >= '0' && b <= '9'; }

bool equals_ignore_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// A decimal number with optional sign, point and exponent, or inf/infinity/nan in any case.
std::optional<double> read_number(ByteView token) {
  std::string_view text = as_chars(token);
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (equals_ignore_case(body, "inf") || equals_ignore_case(body, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (equals_ignore_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();

  // The decimal magnitude (the power of ten of the first significant digit, plus one) decides
  // whether a number out of range is too large or too small: the exponent's sign alone does not
  // (1000...0e-1 with 400 zeros is huge, 0.000...1e5 with 400 zeros is tiny).
  constexpr std::int64_t kExponentCap = 1'000'000'000;
  std::int64_t magnitude = 0;
  bool significant = false;
  std::size_t i = 0;
  std::size_t int_digits = 0, frac_digits = 0;
  for (; i < body.size() && is_digit(body[i]); ++i, ++int_digits) {
    significant = significant || body[i] != '0';
    // Counts integer digits from the first nonzero one: in 0012.5e3 the 1 and 2 give 2, and the
    // exponent adds 3, so magnitude 5 matches 12500.
    if (significant && magnitude < kExponentCap) ++magnitude;
  }
  if (i < body.size() && body[i] == '.') {
    ++i;
    for (; i < body.size() && is_digit(body[i]); ++i, ++frac_digits) {
      // Zeros after the point that come before any significant digit lower the magnitude: 0.005
      // gives -2, since 5e-3 has its first digit at power -3.
      if (!significant && body[i] == '0' && magnitude > -kExponentCap) --magnitude;
      significant = significant || body[i] != '0';
    }
  }
  // A lone point, or a bare exponent such as e5, has no digits and is rejected.
  if (int_digits + frac_digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool negative_exponent = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative_exponent = body[i++] == '-';
    std::size_t exp_digits = 0;
    std::int64_t exponent = 0;
    for (; i < body.size() && is_digit(body[i]); ++i, ++exp_digits) {
      // Capping at each step keeps exponent * 10 well inside int64, however many digits follow.
      exponent = std::min(exponent * 10 + (body[i] - '0'), kExponentCap);
    }
    if (exp_digits == 0) return std::nullopt;
    magnitude += negative_exponent ? -exponent : exponent;
  }
  if (i != body.size()) return std::nullopt;

  double value = 0.0;
  // std::from_chars accepts no leading plus sign, which is why the sign was stripped into negative
  // beforehand.
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // For 1e400 the magnitude is 401, so the result is infinity; for 1e-400 it is -399, so the
    // result is zero.
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

BoxTokens parse_tokens(ByteView content) {
  BoxTokens out;
  std::size_t run_start = 0;
  std::size_t i = 0;
  while (i < content.size()) {
    if (is_box_space(content[i])) {
      ++i;
      continue;
    }
    // This is the whitespace before the token, empty for a token at the very start; for " 612 0 0
    // 792" the seps are four single spaces and trailing is empty.
    out.seps.push_back(content.subspan(run_start, i - run_start));
    const std::size_t start = i;
    while (i < content.size() && !is_box_space(content[i])) ++i;
    out.tokens.push_back(content.subspan(start, i - start));
    run_start = i;
  }
  out.trailing = content.subspan(run_start);
  return out;
}

std::optional<Bytes> reorder_box_content(ByteView content) {
  BoxTokens parts = parse_tokens(content);
  if (parts.tokens.size() != 4) return std::nullopt;
  double v[4];
  for (int k = 0; k < 4; ++k) {
    auto n = read_number(parts.tokens[k]);
    if (!n) return std::nullopt;
    v[k] = *n;
  }
  // Comparisons with NaN are false: nothing moves.
  if (v[0] > v[2]) std::swap(parts.tokens[0], parts.tokens[2]);
  if (v[1] > v[3]) std::swap(parts.tokens[1], parts.tokens[3]);
  Bytes out;
  out.reserve(content.size());
  for (int k = 0; k < 4; ++k) {
    out.insert(out.end(), parts.seps[k].begin(), parts.seps[k].end());
    out.insert(out.end(), parts.tokens[k].begin(), parts.tokens[k].end());
  }
  out.insert(out.end(), parts.trailing.begin(), parts.trailing.end());
  return out;
}

void fix_box(Bytes& data, std::string_view key) {
  const std::size_t n = data.size();
  std::size_t pos = 0;
  while (pos + key.size() <= n) {
    if (std::memcmp(data.data() + pos, key.data(), key.size()) != 0) {
      ++pos;
      continue;
    }
    std::size_t p = pos + key.size();
    while (p < n && is_box_space(data[p])) ++p;
    if (p >= n) return;
    if (data[p] != '[') {
      // Not an inline array: the search goes on from here.
      pos = p;
      continue;
    }
    if (p + 1 >= n) return;
    const auto close = std::find(data.begin() + static_cast<std::ptrdiff_t>(p) + 1, data.end(), ']');
    // With no closing bracket after this point, no later box can have one either, so the scan
    // ends.
    if (close == data.end()) return;
    const std::size_t end = static_cast<std::size_t>(close - data.begin());
    const ByteView content(data.data() + p + 1, end - p - 1);
    // Written back only when the length is the same and a token actually moved, so no offset in
    // the file shifts.
    if (auto fixed = reorder_box_content(content);
        fixed && fixed->size() == content.size() &&
        !std::equal(fixed->begin(), fixed->end(), content.begin())) {
      std::copy(fixed->begin(), fixed->end(), data.begin() + static_cast<std::ptrdiff_t>(p) + 1);
    }
    // The search resumes after the closing bracket, so a key inside this array is not matched
    // again.
    pos = end + 1;
  }
}

Result<Bytes> repair_bytes(ByteView input) {
  Bytes data(input.begin(), input.end());
  fix_box(data, "/MediaBox");
  fix_box(data, "/CropBox");
  return data;
}

}  // namespace veltrin
