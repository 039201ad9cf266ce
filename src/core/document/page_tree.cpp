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
  walk.root_.emplace(pages->ref_if()->objid, InheritedNode::from_dict(nullptr, doc.catalog()));
  return walk;
}

void PageTreeWalk::push_kids(const PDFDocument& doc, SharedObject node,
                             InheritedNode::Ptr child) {
  const PDFObject* kids = dict_get(*node->dict_if(), "Kids");
  if (kids == nullptr) return;
  // A direct array is read in place, and the frame keeps the Pages node that holds it: the
  // object cache may drop that node (or never hold it) while its kids are walked.
  Frame frame{std::move(node), kids->array_if(), 0, std::move(child), ++serial_};
  // Taken by value: once the frame owns the array instead, the node (and `kids`) may be gone.
  std::optional<std::uint32_t> kids_objid;
  if (const PDFObjRef* ref = kids->ref_if()) {
    kids_objid = ref->objid;
    auto target = doc.resolve_internal_shared(*kids);
    if (!target) return;
    frame.owner = std::move(*target);
    frame.kids = frame.owner->array_if();
  }
  if (frame.kids == nullptr || frame.kids->empty()) return;
  if (kids_objid) {
    // Many Pages nodes naming one /Kids array would otherwise each list all of it again: time
    // and memory growing with the square of the file. Kids the earlier frame already gave out
    // are visited, and its remaining ones come out of the new frame first (which makes them
    // visited), so the new frame continues from the earlier one's position and the earlier one
    // has nothing left. Once that frame is gone, every kid of the array has been visited.
    auto [slot, inserted] = shared_kids_.try_emplace(*kids_objid, FrameSlot{0, 0});
    if (!inserted) {
      const FrameSlot old = slot->second;
      if (old.index >= stack_.size() || stack_[old.index].serial != old.serial) return;
      Frame& earlier = stack_[old.index];
      frame.next = earlier.next;
      earlier.next = earlier.kids->size();
    }
    slot->second = FrameSlot{stack_.size(), frame.serial};
  }
  stack_.push_back(std::move(frame));
}

std::optional<PageTreeWalk::Found> PageTreeWalk::next(const PDFDocument& doc) {
  while (true) {
    std::uint32_t objid = 0;
    InheritedNode::Ptr node;
    if (root_) {
      objid = root_->first;
      node = std::move(root_->second);
      root_.reset();
    } else {
      if (stack_.empty()) return std::nullopt;
      Frame& top = stack_.back();
      if (top.next >= top.kids->size()) {
        stack_.pop_back();
        continue;
      }
      const PDFObject& kid = (*top.kids)[top.next++];
      bool usable = true;
      if (const PDFObjRef* ref = kid.ref_if()) {
        objid = ref->objid;
      } else if (const std::int64_t* number = kid.int_if()) {
        objid = static_cast<std::uint32_t>(*number);
      } else {
        usable = false;  // any other kind of element is skipped
      }
      // The last kid takes the frame's node, so a long chain of single kids keeps the stack short.
      if (top.next >= top.kids->size()) {
        node = std::move(top.node);
        stack_.pop_back();
      } else {
        node = top.node;
      }
      if (!usable) continue;
    }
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
    push_kids(doc, std::move(*object), std::move(child));
  }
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
