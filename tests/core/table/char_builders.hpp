// Characters for table tests: texts interned in a page arena the maker owns, boxes given
// directly in the top-left frame.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/arena.hpp"
#include "core/layout/table/records.hpp"

namespace veltrin::table::testing {

// Hebrew alef and bet (U+05D0, U+05D1): right-to-left letters.
inline const std::string kAlef = "\xD7\x90";
inline const std::string kBet = "\xD7\x91";

class CharMaker {
 public:
  CharMaker() { arena_.reset(); }
  CharMaker(const CharMaker&) = delete;
  CharMaker& operator=(const CharMaker&) = delete;

  // A character with its box; width and height follow from it, doctop is top + doc_offset.
  CharObj operator()(std::string_view text, double x0, double top, double x1, double bottom,
                     bool upright = true, double size = 10.0, double doc_offset = 0.0) {
    CharObj c;
    c.text = arena_.intern(text);
    c.x0 = x0;
    c.x1 = x1;
    c.top = top;
    c.bottom = bottom;
    c.doctop = top + doc_offset;
    c.width = x1 - x0;
    c.height = bottom - top;
    c.size = size;
    c.upright = upright;
    return c;
  }

  // Upright characters of one text line, each one UTF-8 character `advance` wide, side by side
  // from x0, `height` high from top.
  std::vector<CharObj> run(std::string_view text, double x0, double top, double advance = 5.0,
                           double height = 10.0) {
    std::vector<CharObj> out;
    std::size_t i = 0;
    double x = x0;
    while (i < text.size()) {
      std::size_t len = 1;
      const auto lead = static_cast<unsigned char>(text[i]);
      if (lead >= 0xF0) {
        len = 4;
      } else if (lead >= 0xE0) {
        len = 3;
      } else if (lead >= 0xC0) {
        len = 2;
      }
      out.push_back((*this)(text.substr(i, len), x, top, x + advance, top + height));
      x += advance;
      i += len;
    }
    return out;
  }

  PageArena& arena() { return arena_; }
  const ArenaLookup& lookup() const { return arena_; }

 private:
  PageArena arena_;
};

// Joins lists of characters into one, in order.
inline std::vector<CharObj> concat(std::initializer_list<std::vector<CharObj>> parts) {
  std::vector<CharObj> out;
  for (const std::vector<CharObj>& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace veltrin::table::testing
