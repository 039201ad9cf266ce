/*
 * Turns an embedded CMap stream into an EmbeddedCMap by feeding its tokens one at a time to a
 * small state machine. Section keywords switch among the code-space, cidchar and cidrange
 * sections. Tokens inside a section fill up to three slots until they form an entry, and tokens
 * outside any section are watched only for usecmap and /WMode. A second function re-keys a
 * code-keyed ToUnicode map by the CIDs that the finished CMap decodes.
 */
#include "core/font/cmap_stream.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/document/byte_scan.hpp"
#include "core/font/cmap_tokens.hpp"
#include "core/font/tounicode.hpp"
#include "core/limits.hpp"

namespace veltrin {
namespace {

using cmap_tokens::Kind;
using cmap_tokens::Token;
using cmap_tokens::Tokens;

enum class Section { None, Codespace, CidChar, CidRange };

bool is_word(const Token& t, std::string_view word) {
  return t.kind == Kind::Word && t.text == word;
}

class Reader {
 public:
  EmbeddedCMap result;
  bool mapped = false;  // an entry was added

  void token(const Token& t) {
    // A section keyword, opening or closing, drops any half-collected entry, so no entry spans two
    // sections.
    if (t.kind == Kind::Word && section_change(t.text)) {
      pending_ = 0;
      return;
    }
    if (section_ == Section::None) {
      outside(t);
      return;
    }
    if (pending_ == 3) pending_ = 0;
    slots_[pending_++] = t;
    entry();
  }

 private:
  bool section_change(std::string_view word) {
    if (word == "begincodespacerange") section_ = Section::Codespace;
    else if (word == "begincidchar") section_ = Section::CidChar;
    else if (word == "begincidrange") section_ = Section::CidRange;
    else if (word == "endcodespacerange" || word == "endcidchar" || word == "endcidrange") {
      section_ = Section::None;
    } else {
      return false;
    }
    return true;
  }

  // Outside the sections: "/Name usecmap" and "/WMode n def".
  void outside(const Token& t) {
    // Only the token right before the word counts: "/Base usecmap" stores "Base" without the
    // slash, and a later usecmap replaces an earlier one.
    if (is_word(t, "usecmap") && before_.kind == Kind::Word && before_.text.starts_with('/')) {
      result.usecmap = std::string(before_.text.substr(1));
    } else if (is_word(t, "def") && earlier_.kind == Kind::Word && earlier_.text == "/WMode" &&
               before_.kind == Kind::Word) {
      // Only mode 1 is vertical: "/WMode 0 def" or any other number sets false, and a value that
      // is not a number leaves the mode unset.
      if (auto mode = parse_unsigned(before_.text, 10)) result.vertical = *mode == 1;
    }
    earlier_ = before_;
    before_ = t;
  }

  // Reads the tokens collected so far as one entry of the open section once there are enough.
  // Tokens that cannot make an entry are dropped, except a last hexadecimal one, which may
  // start the next entry.
  void entry() {
    const bool hex[3] = {slots_[0].kind == Kind::Hex, slots_[1].kind == Kind::Hex,
                         slots_[2].kind == Kind::Hex};
    // An entry must start with a hexadecimal token. Traced in a cidrange section, "<0020> <007e>
    // 1" waits at one token, waits again at two, and is added at three. "<41> 34" in a cidchar
    // section and "<00> <ff>" in a code-space section finish at two.
    bool valid = hex[0];
    if (valid && pending_ == 2) {
      switch (section_) {
        case Section::Codespace:
          if (hex[1]) codespace(slots_[0].text, slots_[1].text);
          valid = hex[1];
          break;
        case Section::CidChar:
          if (!hex[1]) cidchar(slots_[0].text, slots_[1].text);
          valid = !hex[1];
          break;
        case Section::CidRange:
          if (hex[1]) return;  // the range's first CID follows
          valid = false;
          break;
        case Section::None:
          break;
      }
    } else if (valid && pending_ == 3) {
      valid = hex[1] && !hex[2];
      if (valid) cidrange(slots_[0].text, slots_[1].text, slots_[2].text);
    } else if (valid) {
      return;  // one hexadecimal token: the entry goes on
    }
    // In a cidchar section "<41> <42>" fails at two tokens, and "<42>" is kept as the first token
    // of the next entry. Any other failure empties the slots.
    if (!valid && hex[pending_ - 1] && pending_ > 1) {
      slots_[0] = slots_[pending_ - 1];
      pending_ = 1;
      return;
    }
    pending_ = 0;
  }

  // One budget per stream, shared by cidchar and cidrange entries and spent only once an entry
  // parses; when it runs out, entries are dropped while reading goes on.
  bool take() {
    if (budget_ == 0) return false;
    --budget_;
    return true;
  }

  void codespace(std::string_view low, std::string_view high) {
    if (result.map.codespace.size() >= limits::kMaxCodespaceRanges) return;
    auto lo = parse_hex_bytes(low);
    auto hi = parse_hex_bytes(high);
    if (!lo || !hi || lo->empty() || lo->size() > 4 || lo->size() != hi->size()) return;
    result.map.codespace.push_back({std::move(*lo), std::move(*hi)});
  }

  void cidchar(std::string_view code_token, std::string_view number) {
    auto code = parse_hex_bytes(code_token);
    auto cid = parse_unsigned(number, 10);
    if (!code || code->empty() || code->size() > 4 || !cid || !take()) return;
    result.map.add_code2cid(*code, *cid);
    mapped = true;
  }

  void cidrange(std::string_view lo_token, std::string_view hi_token, std::string_view number) {
    auto lo = parse_hex_bytes(lo_token);
    auto hi = parse_hex_bytes(hi_token);
    auto cid = parse_unsigned(number, 10);
    if (!lo || !hi || lo->empty() || lo->size() > 4 || lo->size() != hi->size() || !cid ||
        !take()) {
      return;
    }
    result.map.add_cid_range(*lo, *hi, *cid);
    mapped = true;
  }

  Section section_ = Section::None;
  Token slots_[3] = {};
  std::size_t pending_ = 0;
  Token before_{Kind::Word, {}};
  Token earlier_{Kind::Word, {}};
  std::size_t budget_ = limits::kMaxToUnicodeEntries;
};

}  // namespace

std::optional<EmbeddedCMap> read_embedded_cmap(ByteView data) {
  const std::string text = scan::lossy_utf8(data);
  Reader reader;
  Tokens tokens(text);
  while (auto t = tokens.next()) reader.token(*t);
  // Code-space ranges or /WMode alone give nothing; a usecmap with no entries of its own is still
  // returned.
  if (!reader.mapped && !reader.result.usecmap) return std::nullopt;
  return std::move(reader.result);
}

UnicodeMap unicode_map_by_cid(const UnicodeMap& by_code, const CMap& cmap) {
  UnicodeMap out;
  std::size_t budget = limits::kMaxToUnicodeEntries;
  auto add = [&](std::uint32_t value) {
    auto text = by_code.get_unichr(value);
    if (!text) return;
    // A code value may be a code of several lengths, so each length that can hold it is tried:
    // 0x41 as <41>, <0041>, <000041> and <00000041>, while 0x1234 starts at two bytes.
    for (std::size_t length = 1; length <= 4; ++length) {
      if (length < 4 && value >> (8 * length) != 0) continue;  // needs more bytes
      std::uint8_t bytes[4];
      for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * (length - 1 - i)));
      }
      const ByteView code(bytes, length);
      // With a code space, a length whose bytes lie in no code-space range is skipped; an empty
      // code space lets every length through.
      if (!cmap.codespace.empty() &&
          std::none_of(cmap.codespace.begin(), cmap.codespace.end(),
                       [&](const CodespaceRange& r) { return r.contains(code); })) {
        continue;
      }
      if (auto cid = cmap.map_code(code)) out.cid2unichr.try_emplace(*cid, *text);
    }
  };
  for (const auto& [value, text] : by_code.cid2unichr) {
    if (budget == 0) return out;
    --budget;
    add(value);
  }
  for (const BfRange& range : by_code.ranges) {
    // The budget counts code values across explicit entries and every value of every range. The
    // 64-bit counter lets a range ending at 0xFFFFFFFF stop instead of wrapping.
    for (std::uint64_t value = range.cid_start; value <= range.cid_end; ++value) {
      if (budget == 0) return out;
      --budget;
      add(static_cast<std::uint32_t>(value));
    }
  }
  return out;
}

}  // namespace veltrin
