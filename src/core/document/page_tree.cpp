#include "core/document/page_tree.hpp"

#include <string_view>

namespace veltrin {

namespace {

constexpr std::string_view kInheritableKeys[] = {"Resources", "MediaBox", "CropBox", "Rotate"};

std::optional<PDFObject> stored(const PDFDict& dict, std::string_view key) {
  const PDFObject* value = dict_get(dict, key);
  return value ? std::optional<PDFObject>(*value) : std::nullopt;
}

}  // namespace

InheritedNode::~InheritedNode() {
  // Dropping the parent pointer normally would destroy a chain of sole owners recursively, one
  // stack frame per level. Detach each sole-owned ancestor's parent before letting it go.
  Ptr next = std::move(parent);
  while (next && next.use_count() == 1) {
    // Sole owner: nobody else can reach this node any more. Every node is created non-const by
    // from_dict, so taking its parent pointer is sound.
    Ptr grand = std::move(const_cast<InheritedNode&>(*next).parent);
    next = std::move(grand);
  }
}

InheritedNode::Ptr InheritedNode::from_dict(Ptr parent, const PDFDict& dict) {
  auto node = std::make_shared<InheritedNode>();
  node->resources = stored(dict, "Resources");
  node->mediabox = stored(dict, "MediaBox");
  node->cropbox = stored(dict, "CropBox");
  node->rotate = stored(dict, "Rotate");
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    if (node->own(static_cast<Slot>(slot))) {
      node->nearest_[slot] = node.get();
    } else if (parent) {
      node->nearest_[slot] = parent->nearest_[slot];
    }
  }
  node->parent = std::move(parent);
  return node;
}

const std::optional<PDFObject>& InheritedNode::own(Slot slot) const {
  switch (slot) {
    case kResources:
      return resources;
    case kMediaBox:
      return mediabox;
    case kCropBox:
      return cropbox;
    case kRotate:
    case kSlotCount:
      break;
  }
  return rotate;
}

const PDFObject* InheritedNode::find(Slot slot) const {
  const InheritedNode* holder = nearest_[slot];
  return holder ? &*holder->own(slot) : nullptr;
}

void InheritedNode::apply_to(const InheritedNode& node, PDFDict& attrs) {
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    const std::string_view key = kInheritableKeys[slot];
    if (attrs.contains(key)) continue;
    if (const PDFObject* value = node.find(static_cast<Slot>(slot))) {
      attrs.emplace(std::string(key), *value);
    }
  }
}

std::optional<PageTreeWalk> PageTreeWalk::start(const PDFDocument& doc) {
  const PDFObject* pages = dict_get(doc.catalog(), "Pages");
  if (pages == nullptr || pages->ref_if() == nullptr) return std::nullopt;
  PageTreeWalk walk;
  walk.stack_.emplace_back(pages->ref_if()->objid,
                           InheritedNode::from_dict(nullptr, doc.catalog()));
  return walk;
}

std::optional<PageTreeWalk::Found> PageTreeWalk::next(const PDFDocument& doc) {
  while (!stack_.empty()) {
    auto [objid, node] = std::move(stack_.back());
    stack_.pop_back();
    if (!visited_.insert(objid).second) continue;
    auto object = doc.getobj_shared(objid);
    if (!object) continue;
    const PDFDict* dict = (*object)->dict_if();
    if (dict == nullptr) continue;
    const PDFObject* type = dict_get(*dict, "Type");
    if (type == nullptr) type = dict_get(*dict, "type");
    const std::string* name = type ? type->name_if() : nullptr;
    if (name == nullptr) continue;
    if (*name == "Page") return Found{objid, std::move(*object), std::move(node)};
    if (*name != "Pages") continue;

    InheritedNode::Ptr child = InheritedNode::from_dict(std::move(node), *dict);
    const PDFObject* kids = dict_get(*dict, "Kids");
    if (kids == nullptr) continue;
    // A direct array is read in place; only a reference needs resolving.
    const PDFArray* array = kids->array_if();
    SharedObject resolved;
    if (kids->ref_if() != nullptr) {
      auto target = doc.resolve_internal_shared(*kids);
      if (!target) continue;
      resolved = std::move(*target);
      array = resolved->array_if();
    }
    if (array == nullptr) continue;
    // Pushed last to first so that the first kid is popped next.
    for (auto it = array->rbegin(); it != array->rend(); ++it) {
      if (const PDFObjRef* ref = it->ref_if()) {
        stack_.emplace_back(ref->objid, child);
      } else if (const std::int64_t* number = it->int_if()) {
        stack_.emplace_back(static_cast<std::uint32_t>(*number), child);
      }
    }
  }
  return std::nullopt;
}

SharedObject fallback_page(const PDFDocument& doc, std::uint32_t objid) {
  auto object = doc.getobj_shared(objid);
  if (!object) return nullptr;
  const PDFDict* dict = (*object)->dict_if();
  if (dict == nullptr) return nullptr;
  const PDFObject* type = dict_get(*dict, "Type");
  if (type == nullptr || type->name_if() == nullptr || *type->name_if() != "Page") return nullptr;
  return std::move(*object);
}

}  // namespace veltrin
