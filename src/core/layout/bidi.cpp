#include "core/layout/bidi.hpp"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/ubidi.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace veltrin {
namespace {

struct BidiClose {
  void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};
using BidiPtr = std::unique_ptr<UBiDi, BidiClose>;

// A line as ICU sees it (UTF-16), with the way back to the caller's bytes: code point k
// spans bytes [byte_start[k], byte_start[k + 1]) and UTF-16 unit u belongs to code point
// cp_of_unit[u].
struct Utf16Line {
  std::vector<UChar> units;
  std::vector<std::size_t> byte_start;
  std::vector<std::size_t> cp_of_unit;
};

Utf16Line to_utf16(std::string_view line) {
  Utf16Line out;
  out.units.reserve(line.size());
  out.byte_start.reserve(line.size() + 1);
  out.cp_of_unit.reserve(line.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
  const auto length = static_cast<std::int64_t>(line.size());
  std::int64_t i = 0;
  while (i < length) {
    const std::size_t cp_index = out.byte_start.size();
    out.byte_start.push_back(static_cast<std::size_t>(i));
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // An ill-formed sequence is classified as U+FFFD (a neutral) and its bytes are kept.
    if (c < 0) c = 0xFFFD;
    if (U16_LENGTH(c) == 2) {
      out.units.push_back(U16_LEAD(c));
      out.units.push_back(U16_TRAIL(c));
      out.cp_of_unit.push_back(cp_index);
      out.cp_of_unit.push_back(cp_index);
    } else {
      out.units.push_back(static_cast<UChar>(c));
      out.cp_of_unit.push_back(cp_index);
    }
  }
  out.byte_start.push_back(line.size());
  return out;
}

// Appends the code points of UTF-16 range [start, start + length) of `line`, reversed when
// the run is right-to-left. A run never splits a surrogate pair.
void append_run(std::string& out, std::string_view line, const Utf16Line& u16,
                std::size_t start, std::size_t length, bool rtl) {
  if (length == 0) return;
  const std::size_t first = u16.cp_of_unit[start];
  const std::size_t last = u16.cp_of_unit[start + length - 1];
  auto append_cp = [&](std::size_t k) {
    out.append(line.substr(u16.byte_start[k], u16.byte_start[k + 1] - u16.byte_start[k]));
  };
  if (!rtl) {
    const std::size_t from = u16.byte_start[first];
    out.append(line.substr(from, u16.byte_start[last + 1] - from));
    return;
  }
  for (std::size_t k = last + 1; k-- > first;) append_cp(k);
}

// Appends one reordered line (paragraph or whole text) whose levels `bidi` holds, UTF-16
// offsets relative to `offset` in `u16`.
bool append_visual(std::string& out, std::string_view line, const Utf16Line& u16, UBiDi* bidi,
                   std::size_t offset, std::size_t length) {
  if (ubidi_getDirection(bidi) == UBIDI_LTR) {
    append_run(out, line, u16, offset, length, false);
    return true;
  }
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t runs = ubidi_countRuns(bidi, &status);
  if (U_FAILURE(status)) return false;
  for (std::int32_t r = 0; r < runs; ++r) {
    std::int32_t start = 0;
    std::int32_t run_length = 0;
    const UBiDiDirection dir = ubidi_getVisualRun(bidi, r, &start, &run_length);
    append_run(out, line, u16, offset + static_cast<std::size_t>(start),
               static_cast<std::size_t>(run_length), dir == UBIDI_RTL);
  }
  return true;
}

// Appends the visual order of one line (no "\n" inside). Should the algorithm be unable to
// run (a line beyond ICU's 2^31 units, an allocation failure), the line is appended as it is.
void reorder_single_line(std::string& out, std::string_view line) {
  const std::size_t start = out.size();
  auto keep_as_is = [&] {
    out.resize(start);
    out.append(line);
  };
  const Utf16Line u16 = to_utf16(line);
  if (u16.units.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return keep_as_is();
  }
  const auto length = static_cast<std::int32_t>(u16.units.size());
  UErrorCode status = U_ZERO_ERROR;
  BidiPtr para(ubidi_openSized(length, 0, &status));
  if (U_FAILURE(status)) return keep_as_is();
  // No preset level: each paragraph takes the direction of its first strong character and is
  // left-to-right without one.
  ubidi_setPara(para.get(), u16.units.data(), length, UBIDI_DEFAULT_LTR, nullptr, &status);
  if (U_FAILURE(status)) return keep_as_is();
  const std::int32_t paragraphs = ubidi_countParagraphs(para.get());
  if (paragraphs <= 1) {
    if (!append_visual(out, line, u16, para.get(), 0, u16.units.size())) keep_as_is();
    return;
  }
  // Several paragraphs: each is laid out as a display line of its own, so runs never move
  // across a paragraph separator (which stays with the paragraph it ends).
  BidiPtr para_line(ubidi_openSized(length, 0, &status));
  if (U_FAILURE(status)) return keep_as_is();
  for (std::int32_t p = 0; p < paragraphs; ++p) {
    std::int32_t para_start = 0;
    std::int32_t para_limit = 0;
    ubidi_getParagraphByIndex(para.get(), p, &para_start, &para_limit, nullptr, &status);
    ubidi_setLine(para.get(), para_start, para_limit, para_line.get(), &status);
    if (U_FAILURE(status) ||
        !append_visual(out, line, u16, para_line.get(), static_cast<std::size_t>(para_start),
                       static_cast<std::size_t>(para_limit - para_start))) {
      return keep_as_is();
    }
  }
}

bool is_presentation_form(UChar32 c) {
  return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

}  // namespace

std::string reorder_text_per_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::string_view line = text.substr(0, lf);
    if (!line.empty()) reorder_single_line(out, line);
    if (lf == std::string_view::npos) break;
    out += '\n';
    text.remove_prefix(lf + 1);
  }
  return out;
}

bool may_reorder(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t i = 0;
  while (i < length) {
    if (bytes[i] < 0x80) {  // ASCII holds no character that moves
      ++i;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) continue;  // an ill-formed sequence is neutral
    switch (u_charDirection(c)) {
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
      case U_ARABIC_NUMBER:
      case U_LEFT_TO_RIGHT_EMBEDDING:
      case U_LEFT_TO_RIGHT_OVERRIDE:
      case U_RIGHT_TO_LEFT_EMBEDDING:
      case U_RIGHT_TO_LEFT_OVERRIDE:
      case U_POP_DIRECTIONAL_FORMAT:
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE:
      case U_POP_DIRECTIONAL_ISOLATE:
        return true;
      default:
        break;
    }
  }
  return false;
}

bool contains_arabic_presentation_forms(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (is_presentation_form(c)) return true;
  }
  return false;
}

std::string normalize_presentation_forms_for_output(std::string_view text) {
  if (!contains_arabic_presentation_forms(text)) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status) || text.size() > static_cast<std::size_t>(
                                             std::numeric_limits<std::int32_t>::max())) {
    return std::string(text);
  }
  std::string out;
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  // Ill-formed bytes pass through unchanged.
  nfkc->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())),
                      sink, nullptr, status);
  if (U_FAILURE(status)) return std::string(text);
  return out;
}

std::string reorder_text_for_output(std::string_view text) {
  return normalize_presentation_forms_for_output(reorder_text_per_line(text));
}

void append_text_for_output(std::string& out, std::string_view text) {
  // ASCII holds no right-to-left character, no embedding control and no presentation form: each
  // paragraph is left to right at one level, so both steps give the text back.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    out.append(text);
  } else {
    out += reorder_text_for_output(text);
  }
}

}  // namespace veltrin
