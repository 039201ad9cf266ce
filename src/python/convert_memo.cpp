// Document-flavoured conversion of core objects to Python values, with references resolved or
// kept, and the reuse of converted referenced objects through the document's memo.
#include "python/convert_memo.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "core/limits.hpp"
#include "python/convert.hpp"
#include "python/objects.hpp"

namespace veltrin::python {

VisitedRefs::VisitedRefs(ConversionMemo* memo) {
  if (memo == nullptr || memo->lent_) return;
  memo->lent_ = true;
  lender_ = memo;
  if (++memo->stamp_ == 0) {
    // The stamps wrapped: forget every earlier conversion's marks.
    std::fill(memo->slots_.begin(), memo->slots_.end(), ConversionMemo::Slot{});
    memo->stamp_ = 1;
  }
}

VisitedRefs::~VisitedRefs() {
  if (lender_ != nullptr) lender_->lent_ = false;
}

std::optional<std::size_t> VisitedRefs::find(const RefKey& ref) const {
  if (lender_ != nullptr && ref.objid < lender_->slots_.size()) {
    const ConversionMemo::Slot& slot = lender_->slots_[ref.objid];
    if (slot.stamp == lender_->stamp_ && slot.genno == ref.genno) return slot.position;
  }
  if (others_.empty()) return std::nullopt;
  auto it = others_.find(ref);
  if (it == others_.end()) return std::nullopt;
  return it->second;
}

void VisitedRefs::insert(const RefKey& ref, std::size_t position) {
  ++count_;
  if (lender_ != nullptr && ref.objid < kMaxSlots && position <= UINT32_MAX) {
    std::vector<ConversionMemo::Slot>& slots = lender_->slots_;
    if (ref.objid >= slots.size()) {
      slots.resize(std::min<std::size_t>(kMaxSlots, std::max<std::size_t>(ref.objid + 1,
                                                                           2 * slots.size())));
    }
    ConversionMemo::Slot& slot = slots[ref.objid];
    if (slot.stamp != lender_->stamp_) {
      slot = {lender_->stamp_, ref.genno, static_cast<std::uint32_t>(position)};
      return;
    }
  }
  others_.emplace(ref, position);
}

namespace {

py::object pdf_objref(const py::object& doc, std::uint32_t objid) {
  return py::module_::import("pdfminer.pdftypes").attr("PDFObjRef")(doc ? doc : py::none(), objid);
}

class Converter {
 public:
  explicit Converter(const ConvertOptions& options)
      : options_(options), order_(std::make_shared<VisitOrder>()), positions_(options.memo) {
    flavour_ = (options.name_as_psliteral ? 1u : 0u) | (options.py_doc ? 2u : 0u);
  }

  py::object convert(const PDFObject& obj, std::size_t depth) {
    using Type = PDFObject::Type;
    switch (obj.type()) {
      case Type::Null: return py::none();
      case Type::Bool: return py::bool_(*obj.bool_if());
      case Type::Int: return py::int_(*obj.int_if());
      case Type::Real: return py::float_(*obj.real_if());
      case Type::Name:
        if (options_.name_as_psliteral) return name_to_psliteral(*obj.name_if());
        return lenient_utf8(*obj.name_if());
      case Type::String: return to_py_bytes(*obj.string_if());
      case Type::Array: {
        const auto& array = *obj.array_if();
        py::list out(array.size());
        for (std::size_t i = 0; i < array.size(); ++i) out[i] = convert(array[i], depth + 1);
        return out;
      }
      case Type::Dict: return convert_dict(*obj.dict_if(), depth + 1);
      case Type::Stream: {
        const PDFStream& stream = *obj.stream_if();
        py::dict attrs = convert_dict(stream.attrs, depth + 1);
        py::object doc = options_.py_doc ? options_.py_doc : py::none();
        return py::cast(PyPDFStream{stream, std::move(attrs), std::move(doc)});
      }
      case Type::Ref: return convert_ref(*obj.ref_if(), depth);
    }
    return py::none();
  }

 private:
  // A reference being expanded: what its conversion depends on, gathered while it runs.
  struct Recorder {
    RefKey ref;
    std::size_t begin;  // its first position in order_
    std::size_t depth;  // where the reference was met
    std::size_t deepest;
    std::vector<RefKey> outside;
    bool cut = false;  // the depth bound stopped a reference inside
  };

  py::dict convert_dict(const PDFDict& dict, std::size_t depth) {
    py::dict out;
    for (const auto& [key, value] : dict) out[lenient_utf8(key)] = convert(value, depth);
    return out;
  }

  void note_met(std::size_t depth) {
    if (!recorders_.empty()) {
      recorders_.back().deepest = std::max(recorders_.back().deepest, depth);
    }
  }

  // A reference met again: outside the innermost expansion when met before it began.
  void note_seen(const RefKey& ref, std::size_t position) {
    if (!recorders_.empty() && position < recorders_.back().begin) {
      recorders_.back().outside.push_back(ref);
    }
  }

  void visit(const RefKey& ref) {
    positions_.insert(ref, order_->size());
    order_->push_back(ref);
  }

  py::object convert_ref(const PDFObjRef& r, std::size_t depth) {
    if (!options_.resolve_refs) return pdf_objref(options_.py_doc, r.objid);
    const RefKey ref{r.objid, r.genno};
    note_met(depth);
    // Past the nesting bound a reference stays unresolved, so that no chain of references in a
    // file can exhaust the stack.
    if (depth >= limits::kMaxNestingDepth) {
      if (!recorders_.empty()) recorders_.back().cut = true;
      return pdf_objref(options_.py_doc, r.objid);
    }
    if (auto position = positions_.find(ref)) {
      note_seen(ref, *position);
      return py::none();
    }
    if (std::optional<py::object> reused = reuse(ref, depth)) return std::move(*reused);
    visit(ref);
    if (!options_.lookup) return py::none();
    std::shared_ptr<const PDFObject> target = options_.lookup(r.objid);
    if (!target) return py::none();
    recorders_.push_back(Recorder{ref, order_->size() - 1, depth, depth, {}, false});
    py::object value = convert(*target, depth + 1);
    Recorder done = std::move(recorders_.back());
    recorders_.pop_back();
    if (!recorders_.empty()) {
      Recorder& parent = recorders_.back();
      parent.deepest = std::max(parent.deepest, done.deepest);
      parent.cut = parent.cut || done.cut;
      for (const RefKey& seen : done.outside) note_seen(seen, *positions_.find(seen));
    }
    if (options_.memo != nullptr && !done.cut) {
      options_.memo->add({ref, flavour_},
                         ConversionMemo::Entry{value, order_, done.begin, order_->size(),
                                               std::move(done.outside),
                                               done.deepest - done.depth});
    }
    return value;
  }

  // A remembered value when converting the reference here would give exactly it.
  std::optional<py::object> reuse(const RefKey& ref, std::size_t depth) {
    if (options_.memo == nullptr) return std::nullopt;
    const std::vector<ConversionMemo::Entry>* kept = options_.memo->find({ref, flavour_});
    if (kept == nullptr) return std::nullopt;
    for (const ConversionMemo::Entry& entry : *kept) {
      if (!fits_here(entry, depth)) continue;
      // When the value asked for is this reference itself, nothing is met after it.
      if (depth == 0 && recorders_.empty()) return entry.value;
      // Met now as the conversion would meet them.
      for (const RefKey& seen : entry.outside) note_seen(seen, *positions_.find(seen));
      note_met(depth + entry.height);
      const VisitOrder& order = *entry.order;
      for (std::size_t i = entry.begin; i < entry.end; ++i) visit(order[i]);
      return entry.value;
    }
    return std::nullopt;
  }

  bool fits_here(const ConversionMemo::Entry& entry, std::size_t depth) const {
    if (depth + entry.height >= limits::kMaxNestingDepth) return false;
    for (const RefKey& seen : entry.outside) {
      if (!positions_.contains(seen)) return false;
    }
    if (positions_.empty()) return true;
    const VisitOrder& order = *entry.order;
    for (std::size_t i = entry.begin; i < entry.end; ++i) {
      if (positions_.contains(order[i])) return false;
    }
    return true;
  }

  const ConvertOptions& options_;
  unsigned flavour_ = 0;
  std::shared_ptr<VisitOrder> order_;
  VisitedRefs positions_;
  std::vector<Recorder> recorders_;
};

}  // namespace

py::object pdf_object_to_py(const PDFObject& obj, const ConvertOptions& options) {
  // Only a reference given as the whole value is met at depth 0 (every other reference sits in
  // an array or dictionary, one level down).
  Converter converter(options);
  return converter.convert(obj, 0);
}

}  // namespace veltrin::python
