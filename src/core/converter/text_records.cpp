#include "core/converter/text_records.hpp"

#include <utility>
#include <variant>
#include <vector>

#include "core/layout/analysis/record_layout.hpp"

namespace veltrin {
namespace {

// The text of a record that is not one of the page's own characters: a figure gives the texts
// of the characters drawn inside it, in drawing order, however deep they nest; paths and images
// give nothing.
void append_other_text(std::string& out, const ArenaItem& record, const ArenaLookup& arena) {
  std::vector<std::pair<const ArenaItem*, const ArenaItem*>> pending;
  const auto enter = [&](const ArenaItem& item) {
    if (const auto* ch = std::get_if<ArenaChar>(&item)) {
      out += arena.resolve(ch->text);
    } else if (const auto* figure = std::get_if<ArenaFigure>(&item)) {
      if (!figure->items.empty()) pending.emplace_back(figure->items.begin(), figure->items.end());
    }
  };
  enter(record);
  while (!pending.empty()) {
    auto& [next, end] = pending.back();
    if (next == end) {
      pending.pop_back();
      continue;
    }
    enter(*next++);  // may grow `pending`: `next` is not used past this point
  }
}

}  // namespace

void append_records_text(std::string& out, const ArenaPage& page, const ArenaLookup& arena,
                         const LAParams& laparams) {
  const RecordLayout layout = lay_out_records(page, arena, laparams);
  const TextLayout* text = layout.text ? &*layout.text : nullptr;
  if (text != nullptr) {
    for (BoxId id : text->boxes) {
      for (LineId line : text->arena.box_at(id).lines) text->append_output_text(line, out);
      out += '\n';
    }
  }
  for (const ArenaItem* record : layout.others) append_other_text(out, *record, arena);
  if (text != nullptr) {
    for (LineId line : text->empty_lines) text->append_output_text(line, out);
  }
}

}  // namespace veltrin
