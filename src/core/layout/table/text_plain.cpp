/*
 * Builds the plain text of a cell. Words extracted from the characters are clustered into lines
 * along line_dir, each line is sorted along char_dir and, when char_dir is Ltr and a word holds
 * right-to-left script, put in reading order by reorder_visual_words_for_rtl_line. Each line's
 * words are joined by one space. textmap_to_string then reverses lines or characters for the
 * reversed directions, and joins vertically stacked lines with line feeds or transposes
 * side-by-side lines into rows.
 */
#include "core/layout/table/text_plain.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "core/layout/table/cluster.hpp"
#include "core/layout/table/text_dir.hpp"
#include "core/layout/table/text_support.hpp"
#include "core/layout/table/utf8_chars.hpp"
#include "core/layout/table/word_text.hpp"
#include "core/layout/table/words.hpp"

namespace veltrin::table {
namespace {

using WordRefs = std::vector<const WordObj*>;

// Gaps between words are not kept; any distance becomes one space.
std::string join_words(const WordRefs& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ' ';
    out += words[i]->text;
  }
  return out;
}

// Reverses by character, not by byte, so multi-byte sequences stay intact: "aé" becomes "éa" with
// the bytes of é in their order.
std::string reversed_chars(std::string_view text) {
  std::vector<std::string_view> chars = utf8_chars(text);
  std::string out;
  out.reserve(text.size());
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
  return out;
}

}  // namespace

std::string extract_text_from_char_ids(std::span<const CharObj> chars,
                                       std::span<const CharId> ids, const TextSettings& settings,
                                       const ArenaLookup& arena) {
  if (ids.empty()) return {};
  return extract_text_refs(char_refs_of_ids(chars, ids), settings, arena);
}

std::string extract_text_refs(std::span<const CharObj* const> chars, const TextSettings& settings,
                              const ArenaLookup& arena) {
  if (chars.empty()) return {};
  const std::vector<WordObj> words = extract_words_refs(chars, settings, arena);
  if (words.empty()) return {};

  // The pointers refer into words, which lives until the return.
  WordRefs refs;
  refs.reserve(words.size());
  for (const WordObj& w : words) refs.push_back(&w);
  const TextDir line_dir = settings.line_dir;
  std::vector<WordRefs> lines = cluster_objects(
      refs, [line_dir](const WordObj* w) { return get_line_cluster_key(line_dir, *w); },
      line_tolerance(settings), false);

  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (WordRefs& line : lines) {
    // Sorting within each cluster puts the words in position order along char_dir before they are
    // joined.
    sort_words_along(settings.char_dir, line,
                     [](const WordObj* w) -> const WordObj& { return *w; });
    // Only lines read left to right are checked for right-to-left words; other directions keep
    // their sorted order.
    if (settings.char_dir == TextDir::Ltr &&
        std::any_of(line.begin(), line.end(),
                    [](const WordObj* w) { return contains_rtl_script(w->text); })) {
      line = reorder_visual_words_for_rtl_line(line);
    }
    texts.push_back(join_words(line));
  }
  return textmap_to_string(texts, settings.line_dir, settings.char_dir);
}

std::vector<const WordObj*> reorder_visual_words_for_rtl_line(
    std::span<const WordObj* const> words) {
  // Runs as [start, end) ranges of `words`, with their class.
  struct Run {
    std::size_t start;
    std::size_t end;
    WordBidiClass cls;
  };
  std::vector<Run> runs;
  // Adjacent words of one class extend the current run. Example: classes Ltr, Rtl, Rtl, Neutral
  // give runs [0,1) Ltr, [1,3) Rtl and [3,4) Neutral, output words 3, 2, 1, 0.
  for (std::size_t i = 0; i < words.size(); ++i) {
    const WordBidiClass cls = word_bidi_class(words[i]->text);
    if (runs.empty() || runs.back().cls != cls) {
      runs.push_back({i, i + 1, cls});
    } else {
      runs.back().end = i + 1;
    }
  }
  WordRefs out;
  out.reserve(words.size());
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (run->cls == WordBidiClass::Rtl) {
      // Testing i-- > start before the body avoids unsigned wrap-around when start is 0.
      for (std::size_t i = run->end; i-- > run->start;) out.push_back(words[i]);
    } else {
      for (std::size_t i = run->start; i < run->end; ++i) out.push_back(words[i]);
    }
  }
  return out;
}

std::string textmap_to_string(std::span<const std::string> lines, TextDir line_dir,
                              TextDir char_dir) {
  // The lines arrive read-only, so a copy is reordered.
  std::vector<std::string> ordered(lines.begin(), lines.end());
  if (line_dir == TextDir::Btt || line_dir == TextDir::Rtl) {
    std::reverse(ordered.begin(), ordered.end());
  }
  if (char_dir == TextDir::Rtl) {
    for (std::string& line : ordered) line = reversed_chars(line);
  }

  std::string out;
  // Lines stacked top to bottom or bottom to top are already rows.
  if (is_vertical_dir(line_dir)) {
    for (std::size_t i = 0; i < ordered.size(); ++i) {
      if (i > 0) out += '\n';
      out += ordered[i];
    }
    return out;
  }

  // Each line is a column: row i takes the i-th character of every column.
  std::vector<std::vector<std::string_view>> columns;
  columns.reserve(ordered.size());
  // The longest column sets the row count, so width - column.size() never underflows.
  std::size_t width = 0;
  for (const std::string& line : ordered) {
    columns.push_back(utf8_chars(line));
    width = std::max(width, columns.back().size());
  }
  // Example: columns "ab" and "c" give rows "ac" and "b " padded on the right, or "a " and "bc"
  // padded on the left.
  const bool pad_left = char_dir == TextDir::Btt;
  for (std::size_t row = 0; row < width; ++row) {
    if (row > 0) out += '\n';
    for (const std::vector<std::string_view>& column : columns) {
      const std::size_t pad = width - column.size();
      if (pad_left) {
        out += row < pad ? std::string_view(" ") : column[row - pad];
      } else {
        out += row < column.size() ? column[row] : std::string_view(" ");
      }
    }
  }
  return out;
}

}  // namespace veltrin::table
