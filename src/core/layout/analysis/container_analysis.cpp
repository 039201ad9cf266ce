// The page analysis driver on a container of items: its characters are taken into a layout
// arena, laid out by id, and made into text boxes and lines again (moved, not copied).
#include <algorithm>
#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

#include "core/layout/analysis/layout_arena.hpp"
#include "core/layout/analysis/text_layout.hpp"
#include "core/layout/analysis/text_layout_items.hpp"
#include "core/layout/params.hpp"
#include "core/layout/types.hpp"

namespace veltrin {

void LTLayoutContainer::analyze(const LAParams& laparams, bool keep_groups) {
  std::vector<LTItem> incoming = std::exchange(items, {});
  LayoutArena arena;
  std::vector<LTItem> others;
  const auto char_count = static_cast<std::size_t>(std::count_if(
      incoming.begin(), incoming.end(),
      [](const LTItem& item) { return std::holds_alternative<LTChar>(item); }));
  arena.chars.reserve(char_count);
  others.reserve(incoming.size() - char_count);
  for (LTItem& item : incoming) {
    if (auto* ch = std::get_if<LTChar>(&item)) {
      arena.push_char(std::move(*ch));
    } else {
      others.push_back(std::move(item));
    }
  }
  incoming = {};  // release the old list now: the page's biggest block while analysis runs
  if (arena.chars.empty()) {
    items = std::move(others);
    return;
  }
  TextLayout layout = lay_out_text(std::move(arena), laparams);
  // Without boxes_flow no groups are made, and those the container had stay.
  fill_analysed_container(
      *this, take_text_layout_items(layout, layout.arena.own_chars(), keep_groups),
      std::move(others));
}

}  // namespace veltrin
