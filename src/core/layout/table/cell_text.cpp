#include "core/layout/table/cell_text.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

#include "core/layout/table/float_key.hpp"
#include "core/layout/table/table.hpp"
#include "core/layout/table/text_layout.hpp"
#include "core/layout/table/text_plain.hpp"
#include "core/utils/fatal.hpp"

namespace veltrin::table {
namespace {

enum class CellEventKind : std::uint8_t { Add = 0, Remove = 1 };

struct CellEvent {
  double y = 0.0;
  CellEventKind kind = CellEventKind::Add;
  std::size_t cell_id = 0;
};

bool event_less(const CellEvent& a, const CellEvent& b) {
  // NaN positions sort after every number, so the sweep, which reaches only numbers, never
  // applies them: a cell with a NaN top never becomes active, one with a NaN bottom never
  // leaves, and neither can contain a point.
  const std::strong_ordering y = key_f64(a.y) <=> key_f64(b.y);
  if (y != 0) return y < 0;
  if (a.kind != b.kind) return a.kind < b.kind;
  return a.cell_id < b.cell_id;
}

constexpr std::size_t kInactive = std::numeric_limits<std::size_t>::max();

// The cells spanning the sweep's height: ids and coordinates in parallel arrays, with every
// cell's position in them, so a cell leaves by swapping the last one into its place.
class ActiveCells {
 public:
  explicit ActiveCells(std::size_t cell_count) : pos_(cell_count, kInactive) {}

  void add(std::size_t id, const BBox& box) {
    if (pos_[id] != kInactive) return;
    pos_[id] = ids_.size();
    ids_.push_back(id);
    x0_.push_back(box.x0);
    x1_.push_back(box.x1);
    top_.push_back(box.top);
    bottom_.push_back(box.bottom);
  }

  void remove(std::size_t id) {
    const std::size_t p = pos_[id];
    if (p == kInactive) return;
    pos_[id] = kInactive;
    const std::size_t last = ids_.size() - 1;
    if (p < last) {
      ids_[p] = ids_[last];
      x0_[p] = x0_[last];
      x1_[p] = x1_[last];
      top_[p] = top_[last];
      bottom_[p] = bottom_[last];
      pos_[ids_[p]] = p;
    }
    ids_.pop_back();
    x0_.pop_back();
    x1_.pop_back();
    top_.pop_back();
    bottom_.pop_back();
  }

  // Calls hit(cell id) for every active cell containing the point.
  template <typename Hit>
  void for_each_containing(double h_mid, double v_mid, std::span<const BBox> cells,
                           Hit&& hit) const {
    const std::size_t n = ids_.size();
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
      const std::uint8_t mask = char_in_bboxes_simd4(&x0_[k], &x1_[k], &top_[k], &bottom_[k],
                                                     h_mid, v_mid);
      for (unsigned lane = 0; lane < 4; ++lane) {
        if ((mask & (1u << lane)) != 0) hit(ids_[k + lane]);
      }
    }
    for (; k < n; ++k) {
      if (char_in_bbox_mid(cells[ids_[k]], h_mid, v_mid)) hit(ids_[k]);
    }
  }

 private:
  std::vector<std::size_t> ids_;
  std::vector<double> x0_;
  std::vector<double> x1_;
  std::vector<double> top_;
  std::vector<double> bottom_;
  std::vector<std::size_t> pos_;
};

}  // namespace

CharCentreIndex::CharCentreIndex(std::span<const CharObj> chars) : char_count_(chars.size()) {
  sorted_.reserve(chars.size());
  for (CharId i = 0; i < chars.size(); ++i) {
    const CharObj& c = chars[i];
    const double v_mid = (c.top + c.bottom) * 0.5;
    const double h_mid = (c.x0 + c.x1) * 0.5;
    if (std::isnan(v_mid) || std::isnan(h_mid)) continue;
    sorted_.push_back({i, v_mid, h_mid});
  }
  // No NaN is left, so `<` is a strict weak ordering; the stable sort keeps index order.
  std::stable_sort(sorted_.begin(), sorted_.end(),
                   [](const CharCentre& a, const CharCentre& b) { return a.v_mid < b.v_mid; });
}

std::span<const CharCentre> CharCentreIndex::in_band(double top, double bottom) const {
  const auto lo = std::partition_point(sorted_.begin(), sorted_.end(),
                                       [top](const CharCentre& c) { return c.v_mid < top; });
  const auto hi = std::partition_point(sorted_.begin(), sorted_.end(),
                                       [bottom](const CharCentre& c) { return c.v_mid < bottom; });
  if (hi <= lo) return {};
  return {lo, hi};
}

std::uint8_t char_in_bboxes_simd4(const double* x0, const double* x1, const double* top,
                                  const double* bottom, double h_mid, double v_mid) {
  // Branch-free over the four lanes, so the compiler can test them as vectors.
  unsigned hits = 0;
  for (unsigned k = 0; k < 4; ++k) {
    const bool in = (x0[k] <= h_mid) & (h_mid < x1[k]) & (top[k] <= v_mid) & (v_mid < bottom[k]);
    hits |= static_cast<unsigned>(in) << k;
  }
  return static_cast<std::uint8_t>(hits);
}

std::vector<std::vector<CharId>> assign_chars_to_cells(std::span<const BBox> cells,
                                                       const CharCentreIndex& index) {
  std::vector<std::vector<CharId>> assigned(cells.size());
  if (cells.empty()) return assigned;

  // Every cell that can contain a point lies within this band: a NaN side contains nothing and
  // is ignored here.
  constexpr double inf = std::numeric_limits<double>::infinity();
  double band_top = inf;
  double band_bottom = -inf;
  std::vector<CellEvent> events;
  events.reserve(cells.size() * 2);
  for (std::size_t id = 0; id < cells.size(); ++id) {
    band_top = std::fmin(band_top, cells[id].top);
    band_bottom = std::fmax(band_bottom, cells[id].bottom);
    events.push_back({cells[id].top, CellEventKind::Add, id});
    events.push_back({cells[id].bottom, CellEventKind::Remove, id});
  }
  std::stable_sort(events.begin(), events.end(), event_less);

  ActiveCells active(cells.size());
  std::size_t next_event = 0;
  for (const CharCentre& c : index.in_band(band_top, band_bottom)) {
    // Every event at or above the centre comes first, so a cell whose bottom is the centre has
    // already left.
    while (next_event < events.size() && !f64_less(c.v_mid, events[next_event].y)) {
      const CellEvent& e = events[next_event++];
      if (e.kind == CellEventKind::Add) {
        active.add(e.cell_id, cells[e.cell_id]);
      } else {
        active.remove(e.cell_id);
      }
    }
    active.for_each_containing(c.h_mid, c.v_mid, cells,
                               [&](std::size_t id) { assigned[id].push_back(c.index); });
  }
  for (std::vector<CharId>& ids : assigned) std::sort(ids.begin(), ids.end());
  return assigned;
}

TableText Table::extract(std::span<const CharObj> chars, const TextSettings& text_settings,
                         const ArenaLookup& arena) const {
  return extract(chars, CharCentreIndex(chars), text_settings, arena);
}

TableText Table::extract(std::span<const CharObj> chars, const CharCentreIndex& index,
                         const TextSettings& text_settings, const ArenaLookup& arena) const {
  if (index.char_count() != chars.size()) fatal_error("Table::extract: index of other characters");
  const std::vector<CellGroup> row_groups = rows();

  // Cells numbered row by row, slot by slot; empty slots get no number.
  std::vector<BBox> cells;
  std::vector<std::vector<std::optional<std::size_t>>> grid;
  grid.reserve(row_groups.size());
  for (const CellGroup& row : row_groups) {
    std::vector<std::optional<std::size_t>>& ids = grid.emplace_back();
    ids.reserve(row.cells.size());
    for (const std::optional<BBox>& slot : row.cells) {
      if (!slot) {
        ids.emplace_back();
        continue;
      }
      ids.emplace_back(cells.size());
      cells.push_back(*slot);
    }
  }

  const std::vector<std::vector<CharId>> assigned = assign_chars_to_cells(cells, index);
  TableText out;
  out.reserve(grid.size());
  for (const std::vector<std::optional<std::size_t>>& ids : grid) {
    std::vector<std::optional<std::string>>& row = out.emplace_back();
    row.reserve(ids.size());
    for (const std::optional<std::size_t>& id : ids) {
      if (!id) {
        row.emplace_back();
      } else if (assigned[*id].empty()) {
        row.emplace_back(std::string());
      } else if (text_settings.layout) {
        row.emplace_back(extract_text_from_char_ids_layout(chars, assigned[*id], text_settings,
                                                           cells[*id], arena));
      } else {
        row.emplace_back(extract_text_from_char_ids(chars, assigned[*id], text_settings, arena));
      }
    }
  }
  return out;
}

}  // namespace veltrin::table
