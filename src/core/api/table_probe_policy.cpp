/*
 * Decides, from the probe policy, the strategies and the explicit lines, whether a page without
 * edges is sent to the table finder.
 */
#include "core/api/table_probe_policy.hpp"

namespace veltrin {

bool uses_text_strategy(const table::TableSettings& settings) {
  return settings.vertical_strategy == "text" || settings.horizontal_strategy == "text";
}

bool should_skip_tables(table::TableProbePolicy policy, const table::TableSettings& settings,
                        bool has_edges) {
  switch (policy) {
    case table::TableProbePolicy::Never:
      return false;
    case table::TableProbePolicy::Always:
      return !has_edges;
    case table::TableProbePolicy::Auto:
      break;
  }
  // Auto: any edge, a "text" strategy, or an explicit line in either direction keeps the page.
  if (has_edges || uses_text_strategy(settings)) return false;
  return settings.explicit_vertical_lines.empty() && settings.explicit_horizontal_lines.empty();
}

}  // namespace veltrin
