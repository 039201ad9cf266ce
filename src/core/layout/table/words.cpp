/*
 * Groups characters into words. for_each_word splits the characters into upright and rotated
 * groups. It then either cuts each group in input order (use_text_flow) or first clusters it into
 * sorted lines with iter_chars_to_lines and cuts each line. cut_words starts a new word at blank
 * characters, at split punctuation and wherever char_begins_new_word sees a gap, a step back or a
 * shift across the line. Callers turn each word's characters into a WordObj with merge_chars, and
 * extract_word_map also keeps the characters.
 */
#include "core/layout/table/words.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "core/layout/table/cluster.hpp"
#include "core/layout/table/text_dir.hpp"
#include "core/layout/table/word_text.hpp"
#include "core/utils/unicode_props.hpp"

namespace veltrin::table {
namespace {

using CharRefs = std::vector<const CharObj*>;

// Cuts one line into words and hands each word's characters to `emit`, in order.
template <typename Emit>
void cut_words(std::span<const CharObj* const> ordered, TextDir direction,
               const TextSettings& settings, const ArenaLookup& arena, Emit&& emit) {
  // emit receives a span over current, which is cleared right after, so every emit here copies
  // what it keeps.
  CharRefs current;
  const auto flush = [&] {
    if (current.empty()) return;
    emit(std::span<const CharObj* const>(current));
    current.clear();
  };
  for (const CharObj* c : ordered) {
    const std::string_view text = char_text(*c, arena);
    // Unless blanks are kept, a blank character ends the current word and is dropped.
    if (!settings.keep_blank_chars && is_all_white_space(text)) {
      flush();
      continue;
    }
    // The empty text is contained in every string, so with blanks kept it always stands alone.
    if (settings.split_at_punctuation.find(text) != std::string::npos) {
      // Split punctuation ends the current word and becomes a word of its own.
      flush();
      current.push_back(c);
      flush();
      continue;
    }
    if (!current.empty()) {
      const CharObj& prev = *current.back();
      // Tolerances scale with the previous character when a ratio is set. Example: ratio 0.5, size
      // 10, gives 5.
      const double x_tol =
          settings.x_tolerance_ratio ? *settings.x_tolerance_ratio * prev.size
                                     : settings.x_tolerance;
      const double y_tol =
          settings.y_tolerance_ratio ? *settings.y_tolerance_ratio * prev.size
                                     : settings.y_tolerance;
      // The gap is measured from the last character of the current word only.
      if (char_begins_new_word(prev, *c, direction, x_tol, y_tol)) flush();
    }
    current.push_back(c);
  }
  // Emits the last word, which no later character ended.
  flush();
}

// Calls emit(word characters) for every word of the characters. The upright group comes
// before the rotated one, so the word order never depends on anything but the input.
template <typename Emit>
void for_each_word(std::span<const CharObj* const> chars, const TextSettings& settings,
                   const ArenaLookup& arena, Emit&& emit) {
  if (chars.empty()) return;
  CharRefs upright;
  CharRefs rotated;
  // Partitioning keeps input order within each group.
  for (const CharObj* c : chars) (c->upright ? upright : rotated).push_back(c);

  for (const CharRefs* group : {&upright, &rotated}) {
    if (group->empty()) continue;
    if (settings.use_text_flow) {
      // Under text flow the characters are cut in input order, with the settings' char_dir for the
      // whole group.
      cut_words(*group, settings.char_dir, settings, arena, emit);
      continue;
    }
    for (const CharLine& line : iter_chars_to_lines(*group, settings)) {
      // Each line is cut with the direction iter_chars_to_lines chose for it.
      cut_words(line.chars, line.direction, settings, arena, emit);
    }
  }
}

}  // namespace

std::vector<WordObj> extract_words(std::span<const CharObj> chars, const TextSettings& settings,
                                   const ArenaLookup& arena) {
  if (chars.empty()) return {};
  CharRefs refs;
  refs.reserve(chars.size());
  for (const CharObj& c : chars) refs.push_back(&c);
  return extract_words_refs(refs, settings, arena);
}

std::vector<WordObj> extract_words_refs(std::span<const CharObj* const> chars,
                                        const TextSettings& settings, const ArenaLookup& arena) {
  std::vector<WordObj> words;
  for_each_word(chars, settings, arena, [&](std::span<const CharObj* const> word) {
    words.push_back(merge_chars(word, settings, arena));
  });
  return words;
}

std::vector<WordChars> extract_word_map(std::span<const CharObj* const> chars,
                                        const TextSettings& settings, const ArenaLookup& arena) {
  std::vector<WordChars> words;
  for_each_word(chars, settings, arena, [&](std::span<const CharObj* const> word) {
    words.push_back({merge_chars(word, settings, arena), CharRefs(word.begin(), word.end())});
  });
  return words;
}

std::vector<CharLine> iter_chars_to_lines(std::span<const CharObj* const> chars,
                                          const TextSettings& settings) {
  // The group's first character decides the directions for all of them; an empty span counts as
  // upright.
  const bool upright = chars.empty() || chars.front()->upright;
  const TextDir line_dir = get_line_dir(upright, settings);
  const TextDir char_dir = get_char_dir(upright, settings);
  const double tolerance = is_vertical_dir(line_dir) ? settings.y_tolerance : settings.x_tolerance;

  std::vector<CharRefs> clusters = cluster_objects(
      chars, [line_dir](const CharObj* c) { return get_line_cluster_key(line_dir, *c); },
      tolerance, false);

  std::vector<CharLine> lines;
  lines.reserve(clusters.size());
  for (CharRefs& cluster : clusters) {
    // A stable sort keeps characters with equal keys in input order.
    std::stable_sort(cluster.begin(), cluster.end(),
                     [char_dir](const CharObj* a, const CharObj* b) {
                       return char_sort_key_less(get_char_sort_key(char_dir, *a),
                                                 get_char_sort_key(char_dir, *b));
                     });
    lines.push_back({std::move(cluster), char_dir});
  }
  return lines;
}

std::vector<std::vector<const CharObj*>> iter_chars_to_words(
    std::span<const CharObj* const> ordered, TextDir direction, const TextSettings& settings,
    const ArenaLookup& arena) {
  std::vector<CharRefs> words;
  cut_words(ordered, direction, settings, arena, [&](std::span<const CharObj* const> word) {
    words.emplace_back(word.begin(), word.end());
  });
  return words;
}

bool char_begins_new_word(const CharObj& prev, const CharObj& curr, TextDir direction,
                          double x_tolerance, double y_tolerance) {
  switch (direction) {
    case TextDir::Ltr:
      // Example with prev x0 10, x1 15 and x_tolerance 3: curr x0 17 joins the word, 19 starts a
      // new one, and 9 (a step back) also starts one, as does a top differing by more than
      // y_tolerance.
      return curr.x0 < prev.x0 || curr.x0 > prev.x1 + x_tolerance ||
             std::fabs(curr.top - prev.top) > y_tolerance;
    case TextDir::Rtl:
      return curr.x1 > prev.x1 || curr.x1 < prev.x0 - x_tolerance ||
             std::fabs(curr.top - prev.top) > y_tolerance;
    case TextDir::Ttb:
      return curr.top < prev.top || curr.top > prev.bottom + y_tolerance ||
             std::fabs(curr.x0 - prev.x0) > x_tolerance;
    case TextDir::Btt:
      return curr.bottom > prev.bottom || curr.bottom < prev.top - y_tolerance ||
             std::fabs(curr.x0 - prev.x0) > x_tolerance;
  }
  // Reached only for a value outside the four enumerators.
  return false;
}

WordObj merge_chars(std::span<const CharObj* const> ordered, const TextSettings& settings,
                    const ArenaLookup& arena) {
  const BBox box = bbox_from_chars(ordered);
  // ordered must not be empty; cut_words never emits an empty word.
  const CharObj& first = *ordered.front();
  WordObj word;
  word.x0 = box.x0;
  word.x1 = box.x1;
  word.top = box.top;
  word.bottom = box.bottom;
  // Keeps the first character's offset between doctop and top. Example: top 100 and doctop 892
  // give 792, so a word top of 98 gets doctop 890.
  word.doctop = box.top + (first.doctop - first.top);
  word.width = box.x1 - box.x0;
  word.height = box.bottom - box.top;
  word.upright = first.upright;
  word.direction = get_char_dir(first.upright, settings);

  std::string text;
  for (const CharObj* c : ordered) {
    text += expand_ligature_view(char_text(*c, arena), settings.expand_ligatures);
  }
  // The display-order transform applies only under the default horizontal settings.
  word.text = maybe_reorder_bidi_default(text, settings);
  return word;
}

BBox bbox_from_chars(std::span<const CharObj* const> chars) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // An empty span returns this box unchanged, with x0 and top at +infinity.
  BBox box{inf, inf, -inf, -inf};
  for (const CharObj* c : chars) {
    // std::fmin and std::fmax skip a NaN coordinate in favour of the other argument.
    box.x0 = std::fmin(box.x0, c->x0);
    box.top = std::fmin(box.top, c->top);
    box.x1 = std::fmax(box.x1, c->x1);
    box.bottom = std::fmax(box.bottom, c->bottom);
  }
  return box;
}

}  // namespace veltrin::table
