// Conversions of referenced objects kept per document and reused by later conversions.
//
// Resolving references while converting follows each reference the first time one conversion
// meets it and gives None on every later meeting (so loops end). What a referenced object
// converts to therefore depends on which references the conversion had met before reaching it.
// An entry remembers exactly that dependence: the references the object's own conversion
// expanded (`inside`, in order, the object's own first), the ones it found already met from
// before it began (`outside`), and how deep below it references were met (the depth bound cuts
// conversions too). Wherever every `outside` reference has been met, no `inside` one has, and
// the depth leaves room, converting the object again gives exactly the entry's value, so the
// value is reused instead: page after page, each page's /Parent then costs one lookup instead of
// a conversion of the whole page tree.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veltrin::python {

namespace py = pybind11;

struct RefKey {
  std::uint32_t objid = 0;
  std::uint32_t genno = 0;
  bool operator==(const RefKey&) const = default;
};

struct RefKeyHash {
  std::size_t operator()(const RefKey& k) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{k.objid} << 32) | k.genno);
  }
};

// Every reference one conversion expanded, in the order it expanded them.
using VisitOrder = std::vector<RefKey>;

class ConversionMemo {
 public:
  struct Entry {
    py::object value;
    std::shared_ptr<const VisitOrder> order;  // `inside` is order[begin, end)
    std::size_t begin = 0, end = 0;
    std::vector<RefKey> outside;
    std::size_t height = 0;  // deepest reference met, counted from the entry's own
  };

  // Entries differ by conversion flavour as well as by reference.
  struct Key {
    RefKey ref;
    unsigned flavour;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      return RefKeyHash{}(k.ref) * 31 + k.flavour;
    }
  };

  // One object met from different places has different `outside` sets (a page reached through
  // its annotation, through its parent, or first thing): a few are kept for each.
  static constexpr std::size_t kEntriesPerKey = 4;

  const std::vector<Entry>* find(const Key& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
  }
  void add(const Key& key, Entry entry) {
    std::sort(entry.outside.begin(), entry.outside.end(), [](const RefKey& a, const RefKey& b) {
      return a.objid != b.objid ? a.objid < b.objid : a.genno < b.genno;
    });
    entry.outside.erase(std::unique(entry.outside.begin(), entry.outside.end()),
                        entry.outside.end());
    std::vector<Entry>& kept = entries_[key];
    for (const Entry& old : kept) {
      if (old.outside == entry.outside) return;
    }
    if (kept.size() < kEntriesPerKey) kept.push_back(std::move(entry));
  }

  // For the cycle collector.
  template <typename Fn>
  void for_each_object(Fn&& fn) {
    for (auto& [key, kept] : entries_) {
      for (Entry& entry : kept) fn(entry.value);
    }
  }

 private:
  friend class VisitedRefs;
  struct Slot {
    std::uint32_t stamp = 0;
    std::uint32_t genno = 0;
    std::uint32_t position = 0;
  };

  std::unordered_map<Key, std::vector<Entry>, KeyHash> entries_;
  // Lent to one conversion at a time: a slot belongs to the conversion whose stamp it bears.
  std::vector<Slot> slots_;
  std::uint32_t stamp_ = 0;
  bool lent_ = false;
};

// The references one conversion has met, each with the position it was met at. Conversions of
// one page after another meet the same references many times, so lookups use the memo's arrays
// indexed by object number (stamped per conversion, never cleared) when the memo can lend
// them, and a hash map otherwise.
class VisitedRefs {
 public:
  // Object numbers beyond this go to the hash map, so a hostile number allocates nothing.
  static constexpr std::uint32_t kMaxSlots = 1u << 20;

  explicit VisitedRefs(ConversionMemo* memo);
  ~VisitedRefs();
  VisitedRefs(const VisitedRefs&) = delete;
  VisitedRefs& operator=(const VisitedRefs&) = delete;

  std::optional<std::size_t> find(const RefKey& ref) const;
  bool contains(const RefKey& ref) const { return find(ref).has_value(); }
  void insert(const RefKey& ref, std::size_t position);
  bool empty() const { return count_ == 0; }

 private:
  ConversionMemo* lender_ = nullptr;  // set while the memo's slots are ours
  std::unordered_map<RefKey, std::size_t, RefKeyHash> others_;
  std::size_t count_ = 0;
};

}  // namespace veltrin::python
