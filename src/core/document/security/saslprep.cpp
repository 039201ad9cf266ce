/*
 * Prepares a password by SASLprep. decode_utf8 turns the bytes into code points, and saslprep maps
 * or drops them by the stringprep tables and normalises to NFKC with ICU. It then checks the
 * bidirectional rule and prohibited output through is_prohibited before returning UTF-8. Empty
 * input, or text that maps or normalises to nothing, gives an empty string rather than an error.
 */
#include "core/document/security/saslprep.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <vector>

#include "core/document/security/stringprep_tables.hpp"

namespace veltrin {
namespace {

using namespace stringprep;

constexpr char32_t kReplacement = 0xFFFD;

// Strict UTF-8 decoding (no overlongs, no surrogates, nothing above U+10FFFF); each bad
// sequence becomes one U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // Lead bytes C0, C1 and above F4 keep len 0 and become one U+FFFD; min rejects overlong forms
    // such as E0 80 80, whose value 0 is below 0x800.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4, cp = b0 & 0x07, min = 0x10000;
    }
    std::size_t k = 1;
    for (; len != 0 && k < len && i + k < n; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) break;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (len == 0 || k != len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      // A bad lead byte skips one byte; a short sequence skips the lead and the continuation bytes
      // read, so the byte that stopped it starts the next sequence.
      i += (len == 0) ? 1 : k;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

}  // namespace

bool is_prohibited(char32_t c, bool check_d1, bool check_d2, bool check_a1) {
  return in_table_c12(c) || in_table_c21(c) || in_table_c22(c) || in_table_c3(c) ||
         in_table_c4(c) || in_table_c5(c) || in_table_c6(c) || in_table_c7(c) || in_table_c8(c) ||
         in_table_c9(c) || (check_d1 && in_table_d1(c)) || (check_d2 && in_table_d2(c)) ||
         (check_a1 && in_table_a1(c));
}

Result<std::string> saslprep(std::string_view data, bool prohibit_unassigned_code_points) {
  if (data.empty()) return std::string();

  icu::UnicodeString mapped;
  for (char32_t c : decode_utf8(data)) {
    if (in_table_b1(c)) continue;
    // Table B.1 characters are dropped and non-ASCII spaces become U+0020, both before
    // normalisation.
    mapped.append(static_cast<UChar32>(in_table_c12(c) ? U' ' : c));
  }
  if (mapped.isEmpty()) return std::string();

  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  icu::UnicodeString normalized;
  if (U_SUCCESS(status)) normalized = nfkc->normalize(mapped, status);
  if (U_FAILURE(status)) {
    // Only resource exhaustion gets here; refusing sends the caller to the raw password.
    return fail(PdfError::saslprep("failed prohibited character check"));
  }
  if (normalized.isEmpty()) return std::string();

  std::vector<char32_t> chars;
  chars.reserve(static_cast<std::size_t>(normalized.length()));
  for (int32_t i = 0; i < normalized.length();) {
    const UChar32 c = normalized.char32At(i);
    chars.push_back(static_cast<char32_t>(c));
    // char32At reads a whole surrogate pair, so U16_LENGTH advances one or two UTF-16 units.
    i += U16_LENGTH(c);
  }

  // The bidirectional rule comes first: a right-to-left text must also end right-to-left, and
  // then may not contain left-to-right characters; any other text may not contain
  // right-to-left characters.
  const bool rtl = in_table_d1(chars.front());
  if (rtl && !in_table_d1(chars.back())) {
    return fail(PdfError::saslprep("failed bidirectional check"));
  }
  for (char32_t c : chars) {
    // Left-to-right text checks table D.1, right-to-left text checks D.2, and A.1 is checked only
    // on request.
    if (is_prohibited(c, !rtl, rtl, prohibit_unassigned_code_points)) {
      return fail(PdfError::saslprep("failed prohibited character check"));
    }
  }

  std::string out;
  normalized.toUTF8String(out);
  return out;
}

}  // namespace veltrin
