#include "core/document/labels.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "core/limits.hpp"
#include "core/utils/text.hpp"

namespace veltrin {

namespace {

// Cuts valid UTF-8 text after `max_chars` characters.
void truncate_chars(std::string& text, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<std::uint8_t>(text[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (chars == max_chars) {
      text.resize(i);
      return;
    }
    ++chars;
  }
}

std::size_t count_chars(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  }));
}

void to_upper_ascii(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

PdfError malformed_tree(const char* what) {
  return PdfError::syntax(std::string("page label tree ") + what);
}

// One node of the number tree still to read: the /Kids element, the object that keeps it alive
// (null when the caller's node does) and the node's level, the root being level 1.
struct PendingNode {
  SharedObject owner;
  const PDFObject* element;
  std::size_t level;
};

// Appends the node's /Nums pairs and schedules its /Kids, first kid on top.
Result<void> read_node(const PDFDocument& doc, const PDFDict& node, const SharedObject& owner,
                       std::size_t level, std::unordered_set<std::uint32_t>& seen,
                       const std::shared_ptr<const PDFDict>& empty, std::vector<LabelRange>& out,
                       std::vector<PendingNode>& stack) {
  if (level > limits::kMaxTreeDepth) return fail(malformed_tree("is too deep"));
  if (const PDFObject* nums_entry = dict_get(node, "Nums")) {
    // A /Nums array shared by several nodes would add its ranges once per node.
    if (const PDFObjRef* ref = nums_entry->ref_if(); ref && !seen.insert(ref->objid).second) {
      return fail(malformed_tree("meets a node twice"));
    }
    auto nums = doc.resolve_internal_shared(*nums_entry);
    if (!nums) return fail(std::move(nums.error()));
    const PDFArray* array = (*nums)->array_if();
    if (array == nullptr) return fail(PdfError::type_error("array", (*nums)->type_name()));
    for (std::size_t i = 0; i + 1 < array->size(); i += 2) {
      const std::int64_t* key = (*array)[i].int_if();
      if (key == nullptr) return fail(PdfError::type_error("int", (*array)[i].type_name()));
      const PDFObject& entry = (*array)[i + 1];
      if (const PDFDict* direct = entry.dict_if()) {
        out.emplace_back(*key, std::make_shared<const PDFDict>(*direct));
        continue;
      }
      auto value = doc.resolve_internal_shared(entry);
      if (!value) return fail(std::move(value.error()));
      // A dictionary reached by reference is shared with the object that holds it.
      const PDFDict* dict = (*value)->dict_if();
      out.emplace_back(*key, dict ? std::shared_ptr<const PDFDict>(*value, dict) : empty);
    }
  }
  const PDFObject* kids_entry = dict_get(node, "Kids");
  if (kids_entry == nullptr) return {};
  SharedObject kids_owner = owner;
  const PDFArray* kids = kids_entry->array_if();
  if (const PDFObjRef* ref = kids_entry->ref_if()) {
    // A shared /Kids array would make its nodes appear twice.
    if (!seen.insert(ref->objid).second) return fail(malformed_tree("meets a node twice"));
    auto resolved = doc.resolve_internal_shared(*kids_entry);
    if (!resolved) return fail(std::move(resolved.error()));
    kids_owner = std::move(*resolved);
    kids = kids_owner->array_if();
    if (kids == nullptr) return fail(PdfError::type_error("array", kids_owner->type_name()));
  } else if (kids == nullptr) {
    return fail(PdfError::type_error("array", kids_entry->type_name()));
  }
  for (auto it = kids->rbegin(); it != kids->rend(); ++it) {
    stack.push_back(PendingNode{kids_owner, &*it, level + 1});
  }
  return {};
}

}  // namespace

Result<std::vector<LabelRange>> PageLabels::parse_number_tree(const PDFDocument& doc,
                                                              const PDFDict& node) {
  // Read with an explicit stack in the order of a depth-first walk: a node's own pairs, then each
  // kid's subtree in turn. Every reference to a node is followed once, so loops end.
  std::vector<LabelRange> out;
  std::vector<PendingNode> stack;
  std::unordered_set<std::uint32_t> seen;
  const auto empty = std::make_shared<const PDFDict>();
  if (auto r = read_node(doc, node, nullptr, 1, seen, empty, out, stack); !r) {
    return fail(r.error());
  }
  while (!stack.empty()) {
    PendingNode pending = std::move(stack.back());
    stack.pop_back();
    SharedObject owner = std::move(pending.owner);
    const PDFDict* dict = nullptr;
    if (const PDFObjRef* ref = pending.element->ref_if()) {
      if (!seen.insert(ref->objid).second) return fail(malformed_tree("meets a node twice"));
      auto resolved = doc.resolve_internal_shared(*pending.element);
      if (!resolved) return fail(std::move(resolved.error()));
      owner = std::move(*resolved);
      dict = owner->dict_if();
      if (dict == nullptr) return fail(PdfError::type_error("dict", owner->type_name()));
    } else {
      dict = pending.element->dict_if();
      if (dict == nullptr) return fail(PdfError::type_error("dict", pending.element->type_name()));
    }
    if (auto r = read_node(doc, *dict, owner, pending.level, seen, empty, out, stack); !r) {
      return fail(r.error());
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const LabelRange& a, const LabelRange& b) { return a.first < b.first; });
  return out;
}

Result<PageLabels> PageLabels::create(const PDFDocument& doc, const PDFObject& labels,
                                      std::uint64_t page_count) {
  const PDFDict* dict = labels.dict_if();
  if (dict == nullptr) return fail(PdfError::type_error("dict", labels.type_name()));
  auto parsed = parse_number_tree(doc, *dict);
  if (!parsed) return fail(std::move(parsed.error()));
  // Ranges before the first page would set the position back below 0, and of two ranges with
  // the same start only the later can apply: either would shift every label after it.
  std::vector<LabelRange> ranges;
  ranges.reserve(parsed->size());
  for (LabelRange& range : *parsed) {
    if (range.first < 0) continue;
    if (!ranges.empty() && ranges.back().first == range.first) ranges.pop_back();
    ranges.push_back(std::move(range));
  }
  if (ranges.empty()) return fail(PdfError::no_page_labels());
  if (ranges.front().first != 0) {
    ranges.insert(ranges.begin(), LabelRange(0, std::make_shared<const PDFDict>()));
  }
  PageLabels out(doc, std::move(ranges), page_count);
  out.init_range(0);
  return out;
}

void PageLabels::init_range(std::size_t idx) {
  if (idx >= ranges_.size()) return;
  const std::int64_t key = ranges_[idx].first;
  const PDFDict& dict = *ranges_[idx].second;
  range_idx_ = idx;
  current_page_ = key;

  style_.reset();
  if (const PDFObject* s = dict_get(dict, "S"); s && s->name_if()) style_ = *s->name_if();

  prefix_.clear();
  if (const PDFObject* p = dict_get(dict, "P"); p && p->string_if()) {
    const Bytes& bytes = *p->string_if();
    auto [checked, first_time] = utf8_prefix_.try_emplace(&bytes, false);
    if (first_time) checked->second = is_valid_utf8(bytes);
    if (checked->second) {
      // No character takes more than four bytes, so the label's share of a long prefix lies in
      // its first bytes.
      const std::size_t take = std::min(bytes.size(), 4 * limits::kMaxLabelLength);
      prefix_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
      truncate_chars(prefix_, limits::kMaxLabelLength);
    }
  }

  current_value_ = 1;
  if (const PDFObject* st = dict_get(dict, "St"); st && st->int_if()) {
    current_value_ = *st->int_if();
  }

  range_end_.reset();
  if (idx + 1 < ranges_.size()) range_end_ = ranges_[idx + 1].first;
}

std::string PageLabels::format_label() const {
  if (!style_ || style_->size() != 1) return {};
  const auto low32 = static_cast<std::uint32_t>(current_value_);
  std::string body;
  switch ((*style_)[0]) {
    case 'D':
      body = std::to_string(current_value_);
      break;
    case 'r':
    case 'R':
      body = format_roman(low32, limits::kMaxLabelLength);
      break;
    case 'a':
    case 'A':
      body = format_alpha(low32);
      break;
    default:
      return {};
  }
  if ((*style_)[0] == 'R' || (*style_)[0] == 'A') to_upper_ascii(body);
  return body;
}

std::optional<std::string> PageLabels::next() {
  if (static_cast<std::uint64_t>(current_page_) >= page_count_) return std::nullopt;
  if (range_end_ && current_page_ >= *range_end_) init_range(range_idx_ + 1);
  std::string label = prefix_;
  const std::size_t prefix_chars = count_chars(prefix_);
  if (prefix_chars < limits::kMaxLabelLength) {
    label += format_label();
    truncate_chars(label, limits::kMaxLabelLength);
  }
  // Wraps instead of overflowing for a start value at the top of the range.
  current_value_ = static_cast<std::int64_t>(static_cast<std::uint64_t>(current_value_) + 1);
  ++current_page_;  // below the page count, which fits in 63 bits
  return label;
}

std::string format_roman(std::uint32_t n, std::size_t max_length) {
  static constexpr std::pair<std::uint32_t, std::string_view> kNumerals[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},   {4, "iv"},  {1, "i"}};
  std::string out;
  // The thousands alone can run to millions of letters; write no more than asked for.
  const std::size_t thousands = std::min<std::size_t>(n / 1000, max_length);
  out.assign(thousands, 'm');
  n %= 1000;
  for (const auto& [value, letters] : kNumerals) {
    while (n >= value) {
      out += letters;
      n -= value;
    }
  }
  if (out.size() > max_length) out.resize(max_length);
  return out;
}

std::string format_alpha(std::uint32_t n) {
  std::string out;
  while (n > 0) {
    --n;
    out.push_back(static_cast<char>('a' + n % 26));
    n /= 26;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace veltrin
