// Page labels: the logical page numbers (i, ii, 1, A-3) that a document declares in the catalog's
// /PageLabels number tree, produced one per page position up to the declared page count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/error/error.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// The first page position of a range and its dictionary (/S style, /P prefix, /St first value).
// The dictionary is shared: many entries may name one dictionary object, and a copy for each
// would grow with the square of the file's size.
using LabelRange = std::pair<std::int64_t, std::shared_ptr<const PDFDict>>;

// An iterator of label texts, consumed once from the first page on. Borrows the document.
class PageLabels {
 public:
  // `labels` is the resolved /PageLabels object; the iterator ends after `page_count` labels.
  static Result<PageLabels> create(const PDFDocument& doc, const PDFObject& labels,
                                   std::uint64_t page_count);

  // Every (key, range dictionary) pair of the tree, sorted stably by key. Any malformed part
  // (including a node met twice or a tree deeper than the tree-depth bound) fails the whole tree.
  static Result<std::vector<LabelRange>> parse_number_tree(const PDFDocument& doc,
                                                           const PDFDict& node);

  // Loads the settings of the range at `idx`; nothing happens past the last range.
  void init_range(std::size_t idx);
  // The label of the current page position, or nothing once the declared count is reached.
  std::optional<std::string> next();
  // The styled number of the current value, without the prefix.
  std::string format_label() const;

  const std::vector<LabelRange>& ranges() const { return ranges_; }

 private:
  PageLabels(const PDFDocument& doc, std::vector<LabelRange> ranges, std::uint64_t page_count)
      : doc_(&doc), ranges_(std::move(ranges)), page_count_(page_count) {}

  const PDFDocument* doc_;
  std::vector<LabelRange> ranges_;
  std::size_t range_idx_ = 0;
  std::int64_t current_value_ = 1;
  std::int64_t current_page_ = 0;
  std::optional<std::int64_t> range_end_;
  std::optional<std::string> style_;
  std::string prefix_;
  std::uint64_t page_count_;
  // Whether each /P string met so far is valid UTF-8: ranges sharing one long prefix check it
  // once, not once per range.
  std::unordered_map<const Bytes*, bool> utf8_prefix_;
};

// Lower-case roman numeral: 0 gives the empty text, and past 3999 one "m" is written per
// thousand (4000 gives "mmmm"). At most `max_length` letters are produced.
std::string format_roman(std::uint32_t n,
                         std::size_t max_length = std::numeric_limits<std::size_t>::max());
// Lower-case bijective base 26: 0 gives the empty text, 1 "a", 26 "z", 27 "aa", 703 "aaa".
std::string format_alpha(std::uint32_t n);

}  // namespace veltrin
