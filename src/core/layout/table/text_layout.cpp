/*
 * Lays out a cell's characters as a character grid. Words from extract_word_map are clustered into
 * lines along line_dir. Each line's offset in rows from the layout box origin sets how many line
 * feeds come before it, and each word's offset in columns sets how many spaces come before it. The
 * running counts newlines and written hold what is already out, so each position is measured
 * against them. Rows are padded with spaces to the grid width, blank rows are added toward the
 * grid height, and under the default horizontal directions the text ends in display_order.
 */
#include "core/layout/table/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/layout/table/cluster.hpp"
#include "core/layout/table/text_dir.hpp"
#include "core/layout/table/text_support.hpp"
#include "core/layout/table/utf8_chars.hpp"
#include "core/layout/table/word_text.hpp"
#include "core/layout/table/words.hpp"
#include "core/limits.hpp"
#include "core/utils/saturate.hpp"

namespace veltrin::table {
namespace {

using WordRefs = std::vector<const WordChars*>;
// Caps both the column count of a row and the number of line feeds written.
constexpr std::int64_t kMaxGrid = limits::kMaxLayoutTextGrid;

// v rounded to the nearest integer, halves away from zero, NaN 0. Far values are held within
// 2^53, which every later use reads as "beyond the grid" all the same, so the differences
// formed from them cannot overflow.
std::int64_t nearest(double v) {
  constexpr std::int64_t bound = std::int64_t{1} << 53;
  return std::clamp(saturating_cast<std::int64_t>(std::round(v)), -bound, bound);
}

// -1 for the directions that run against the axes.
double dir_sign(TextDir dir) { return dir == TextDir::Btt || dir == TextDir::Rtl ? -1.0 : 1.0; }

// How many line feeds (or spaces) a position asks for when `used` are already written and a
// separator of `minimum` is due: never more than takes the grid to its bound, never fewer than
// the separator.
std::int64_t grid_step(std::int64_t wanted, std::int64_t used, std::int64_t minimum) {
  // Example: wanted 5, used 0, minimum 0 gives 5; a word behind what is written (wanted -3) with
  // minimum 1 still gets 1. With minimum 0 the result may be negative, which callers treat as
  // nothing.
  return std::max(std::min(wanted, kMaxGrid - used), minimum);
}

void append_spaces(std::string& out, std::int64_t count) {
  // Zero or negative counts write nothing, so a negative grid_step result is harmless here.
  if (count > 0) out.append(static_cast<std::size_t>(count), ' ');
}

void pop_final_newline(std::string& out) {
  // Drops at most one line feed.
  if (!out.empty() && out.back() == '\n') out.pop_back();
}

}  // namespace

double bbox_origin(const BBox& bbox, TextDir dir) {
  switch (dir) {
    case TextDir::Ttb:
      return bbox.top;
    case TextDir::Btt:
      return bbox.bottom;
    case TextDir::Ltr:
      return bbox.x0;
    case TextDir::Rtl:
      return bbox.x1;
  }
  // Reached only for a value outside the four enumerators.
  return bbox.top;
}

double word_position(const WordObj& word, TextDir dir) { return bbox_origin(word.bbox(), dir); }

std::string extract_text_from_char_ids_layout(std::span<const CharObj> chars,
                                              std::span<const CharId> ids,
                                              const TextSettings& settings,
                                              const BBox& layout_bbox, const ArenaLookup& arena) {
  if (ids.empty()) return {};
  return extract_text_layout_refs(char_refs_of_ids(chars, ids), settings, layout_bbox, arena);
}

std::string extract_text_layout_refs(std::span<const CharObj* const> chars,
                                     const TextSettings& settings, const BBox& layout_bbox,
                                     const ArenaLookup& arena) {
  // Each word's characters are kept beside its WordObj, because text is written character by
  // character so that columns can be counted.
  const std::vector<WordChars> word_map = extract_word_map(chars, settings, arena);
  if (word_map.empty()) return {};

  const TextDir line_dir = settings.line_dir;
  const TextDir char_dir = settings.char_dir;
  const auto word_of = [](const WordChars* w) -> const WordObj& { return w->word; };
  // Example: a box 145 units wide gives 145 / 7.25 = 20 columns, and 65 units high gives 5 rows.
  // An inverted box gives a negative count, which the padding below treats as no width or height.
  const std::int64_t width =
      std::min(nearest(layout_bbox.width() / kLayoutColumnWidth), kMaxGrid);
  const std::int64_t height =
      std::min(nearest(layout_bbox.height() / kLayoutRowHeight), kMaxGrid);
  const double line_sign = dir_sign(line_dir);
  const double char_sign = dir_sign(char_dir);

  WordRefs words;
  words.reserve(word_map.size());
  // The pointers refer into word_map, which lives to the end of the function.
  for (const WordChars& w : word_map) words.push_back(&w);
  // With text flow the words keep extraction order; otherwise they are sorted along line_dir
  // first, so clusters are formed in position order.
  if (!settings.use_text_flow) sort_words_along(line_dir, words, word_of);
  std::vector<WordRefs> lines = cluster_objects(
      words, [line_dir](const WordChars* w) { return get_line_cluster_key(line_dir, w->word); },
      line_tolerance(settings), settings.use_text_flow);

  // dir_sign turns offsets from a bottom or right origin positive. Example: Btt origin 100, line
  // bottom 74, gives -1 * (74 - 100) / 13 = 2 rows.
  const double line_origin = bbox_origin(layout_bbox, line_dir);
  const double char_origin = bbox_origin(layout_bbox, char_dir);
  std::string out;
  std::int64_t newlines = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    WordRefs& line = lines[i];
    // The line's place comes from the first word clustered into it, before any sort below.
    const std::int64_t y =
        nearest(line_sign * (word_position(line.front()->word, line_dir) - line_origin) /
                kLayoutRowHeight) -
        newlines;
    // The first line may sit on row 0 with no feed; every later line needs at least one. Example:
    // lines at rows 3 and 3 give 3 feeds, then y = 0 and so 1 feed.
    const std::int64_t n = grid_step(y, newlines, i > 0 ? 1 : 0);
    for (std::int64_t k = 0; k < n; ++k) {
      // A row that is still empty when its feed comes is filled with width spaces, so blank rows
      // keep the grid's width; a text row was already padded below.
      if (width >= 1 && (out.empty() || out.back() == '\n')) append_spaces(out, width);
      out += '\n';
    }

    if (!settings.use_text_flow) sort_words_along(char_dir, line, word_of);
    std::int64_t written = 0;
    for (const WordChars* w : line) {
      const std::int64_t x =
          nearest(char_sign * (word_position(w->word, char_dir) - char_origin) /
                  kLayoutColumnWidth) -
          written;
      // Words after the first are kept at least one space apart, even when rounding puts them on
      // top of each other.
      const std::int64_t s = grid_step(x, written, written > 0 ? 1 : 0);
      append_spaces(out, s);
      // A negative step writes nothing, so it must not lower the column count.
      written += std::max<std::int64_t>(s, 0);
      for (const CharObj* c : w->chars) {
        const std::string_view text =
            expand_ligature_view(char_text(*c, arena), settings.expand_ligatures);
        out += text;
        // Columns are counted in characters, not bytes; an expanded ligature such as "ffi" counts
        // 3.
        written += static_cast<std::int64_t>(utf8_char_count(text));
      }
    }
    // A row already as wide as the grid, or wider, gets no padding.
    if (width > 0 && width - written >= 1) append_spaces(out, width - written);
    // A first line above the origin can give a negative n, which wrote no feeds.
    newlines += std::max<std::int64_t>(n, 0);
  }

  if (height >= 1) {
    // Example: height 5 with 2 feeds written gives k = 2: one feed ends the last text row, then
    // one row of width spaces follows, and its feed is dropped.
    const std::int64_t k = height - newlines - 1;
    if (k < 1) {
      // The grid is already full of rows; only a trailing line feed, if any, goes.
      pop_final_newline(out);
    } else if (width <= 0) {
      // With no width, blank rows are bare line feeds: k feeds, then the last is dropped.
      out.append(static_cast<std::size_t>(k), '\n');
      pop_final_newline(out);
    } else {
      out += '\n';
      for (std::int64_t r = 1; r < k; ++r) {
        append_spaces(out, width);
        out += '\n';
      }
      pop_final_newline(out);
    }
  }

  // The same condition as maybe_reorder_bidi_default, applied to the whole grid.
  if (char_dir == TextDir::Ltr && line_dir == TextDir::Ttb && settings.horizontal_ltr) {
    return display_order(out);
  }
  return out;
}

}  // namespace veltrin::table
