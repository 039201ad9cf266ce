/*
 * Copies the generated metrics entries into hash maps keyed by font name. The table is built once,
 * and lookups borrow it for the life of the program.
 */
#include "core/font/metrics.hpp"

#include "core/font/metrics_data.hpp"

namespace veltrin {
namespace {

FontMetricsTable build_table() {
  FontMetricsTable table;
  table.reserve(metrics_data::fonts().size());
  for (const metrics_data::FontEntry& font : metrics_data::fonts()) {
    FontMetrics metrics{font.ascent, font.descent, {}};
    metrics.widths.reserve(font.widths.size());
    for (const metrics_data::WidthEntry& w : font.widths) metrics.widths.emplace(w.key, w.width);
    table.emplace(std::string(font.name), std::move(metrics));
  }
  return table;
}

}  // namespace

const FontMetricsTable& font_metrics() {
  // Leaked on purpose: threads still running at exit may read it.
  static const FontMetricsTable* table = new FontMetricsTable(build_table());
  return *table;
}

const FontMetrics* get_font_metrics(std::string_view name) {
  const FontMetricsTable& table = font_metrics();
  // The transparent hash and `equal_to<>` let a `string_view` search the table without building a
  // string.
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace veltrin
