/*
 * Decides which page positions a whole-document call keeps, through one PageSelector that must be
 * offered positions in ascending order, because its Stop verdict and kept count depend on it.
 * build_page_order only counts positions against the page index, while select_pages walks the page
 * tree and builds each kept page.
 */
#include "core/api/page_order.hpp"

#include <algorithm>
#include <limits>

#include "core/document/page_index.hpp"
#include "core/document/page_iterator.hpp"

namespace veltrin {

PageSelector::PageSelector(const ExtractOptions& options) : maxpages_(options.maxpages) {
  if (options.page_numbers) {
    std::vector<std::size_t> wanted = *options.page_numbers;
    std::sort(wanted.begin(), wanted.end());
    // Sorted and deduplicated so that offer can binary-search and treat the last element as the
    // highest wanted position; a repeated number keeps its page once.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    wanted_ = std::move(wanted);
  }
}

PageSelector::Verdict PageSelector::offer(std::size_t position) {
  if (wanted_) {
    // An empty list, or a position past the highest wanted one, stops the walk: wanted {1, 3}
    // stops at position 4.
    if (wanted_->empty() || position > wanted_->back()) return Verdict::Stop;
    if (!std::binary_search(wanted_->begin(), wanted_->end(), position)) return Verdict::Skip;
  }
  if (maxpages_ > 0 && kept_ >= maxpages_) return Verdict::Stop;
  ++kept_;
  return Verdict::Keep;
}

std::int32_t page_id_of(std::size_t position) {
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  // Position 0 maps to id 1; a position at or above the 32-bit maximum would overflow the +1, so
  // it is held there.
  return position < kMax ? static_cast<std::int32_t>(position + 1)
                         : std::numeric_limits<std::int32_t>::max();
}

std::vector<std::size_t> build_page_order(const PDFDocument& doc, const ExtractOptions& options) {
  const std::size_t count = doc.page_index().len();
  PageSelector selector(options);
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < count; ++i) {
    const PageSelector::Verdict verdict = selector.offer(i);
    if (verdict == PageSelector::Verdict::Stop) break;
    if (verdict == PageSelector::Verdict::Keep) order.push_back(i);
  }
  return order;
}

Result<std::vector<std::pair<std::size_t, PDFPage>>> select_pages(const PDFDocument& doc,
                                                                  const ExtractOptions& options) {
  PageSelector selector(options);
  std::vector<std::pair<std::size_t, PDFPage>> pages;
  PageIterator iter = doc.create_pages();
  for (std::size_t position = 0;; ++position) {
    // Asked first, so that no page is built after the last one that can be kept.
    const PageSelector::Verdict verdict = selector.offer(position);
    if (verdict == PageSelector::Verdict::Stop) break;
    std::optional<Result<PDFPage>> item = iter.next();
    if (!item) break;
    if (verdict == PageSelector::Verdict::Skip) continue;
    if (!*item) return fail(std::move(item->error()));
    pages.emplace_back(position, std::move(**item));
  }
  return pages;
}

}  // namespace veltrin
