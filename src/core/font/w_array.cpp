/*
 * Turns a W array into a CID-to-width map. get_widths walks the elements, resolving references and
 * buffering numbers. It hands each complete range or list to a WidthStore, which writes into the
 * caller's map. The store counts down one budget for the whole array, so the cap holds across all
 * ranges and lists together, not per range.
 */
#include "core/font/w_array.hpp"

#include <algorithm>
#include <vector>

#include "core/limits.hpp"
#include "core/utils/saturate.hpp"

namespace veltrin {
namespace {

class WidthStore {
 public:
  explicit WidthStore(std::unordered_map<std::uint32_t, double>& out) : out_(out) {}

  // False once the array's budget is spent.
  bool put(std::uint32_t cid, double width) {
    // Each put spends budget, even one that overwrites a CID already set.
    if (left_ == 0) return false;
    --left_;
    out_.insert_or_assign(cid, width);
    return true;
  }

  void range(double first, double last, double width) {
    // Held in 64 bits so that a + kMaxWidthRangeSpan - 1 cannot overflow at CIDs near 2^32 - 1.
    const std::uint64_t a = saturating_cast<std::uint32_t>(first);
    const std::uint64_t b = saturating_cast<std::uint32_t>(last);
    if (a > b) return;
    const std::uint64_t end = std::min(b, a + limits::kMaxWidthRangeSpan - 1);
    for (std::uint64_t c = a; c <= end; ++c) {
      // Once the budget is spent, this call and every later put return at once.
      if (!put(static_cast<std::uint32_t>(c), width)) return;
    }
  }

  // Every element takes one CID; only numbers store a width. The CID wraps like any unsigned
  // 32-bit count.
  void list(double first, const PDFArray& widths) {
    // Example: first 5 with [100 null 300] sets CID 5 to 100 and CID 7 to 300, and leaves CID 6
    // unset.
    std::uint32_t cid = saturating_cast<std::uint32_t>(first);
    for (const PDFObject& element : widths) {
      if (auto w = element.number_if()) {
        if (!put(cid, *w)) return;
      }
      ++cid;
    }
  }

 private:
  std::unordered_map<std::uint32_t, double>& out_;
  std::size_t left_ = limits::kMaxWidthEntries;
};

}  // namespace

std::unordered_map<std::uint32_t, double> get_widths(std::span<const PDFObject> seq,
                                                     const WidthResolver& resolver) {
  std::unordered_map<std::uint32_t, double> out;
  WidthStore store(out);
  // Holds at most three numbers. count returns to 0 after each range or list.
  double pending[3];
  std::size_t count = 0;
  for (const PDFObject& item : seq) {
    const PDFObject* element = &item;
    std::optional<PDFObject> resolved;
    if (const PDFObjRef* ref = item.ref_if()) {
      if (!resolver) continue;
      resolved = resolver(*ref);
      if (!resolved) continue;
      // resolved lives until the end of this iteration, so element stays valid while it is used.
      element = &*resolved;
    }
    if (auto number = element->number_if()) {
      pending[count++] = *number;
      if (count == 3) {
        store.range(pending[0], pending[1], pending[2]);
        count = 0;
      }
    } else if (const PDFArray* list = element->array_if()) {
      // An array with no number before it is ignored. Example: "1 2 [500]" sets CID 2 to 500 and
      // drops the 1.
      if (count == 0) continue;
      store.list(pending[count - 1], *list);
      count = 0;
    }
  }
  // One or two numbers still pending at the end are dropped.
  return out;
}

}  // namespace veltrin
