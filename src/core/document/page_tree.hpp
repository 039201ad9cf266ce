// The page tree: inheritable attributes passed from Pages nodes to pages, the depth-first walk
// shared by the page iterator and the page index, and the whole-file scan for page dictionaries
// used when the tree gives nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/document/catalog.hpp"
#include "core/model/objects.hpp"

namespace veltrin {

// One level of inheritable attributes (Resources, MediaBox, CropBox, Rotate), as stored in that
// level's dictionary. A page's chain runs from its parent Pages node up to a root made from the
// catalog dictionary. Nodes are immutable and shared by the descendants that inherit from them.
struct InheritedNode {
  using Ptr = std::shared_ptr<const InheritedNode>;

  Ptr parent;
  std::optional<PDFObject> resources;
  std::optional<PDFObject> mediabox;
  std::optional<PDFObject> cropbox;
  std::optional<PDFObject> rotate;

  InheritedNode() = default;
  // Each node points into its own chain; a copy would point into the original's.
  InheritedNode(const InheritedNode&) = delete;
  InheritedNode& operator=(const InheritedNode&) = delete;
  // Releases the parent chain iteratively: its length comes from the file.
  ~InheritedNode();

  static Ptr from_dict(Ptr parent, const PDFDict& dict);

  // Inserts, for each inheritable key the page lacks, the nearest ancestor's value. An entry the
  // page already has always stays, whatever its value.
  static void apply_to(const InheritedNode& node, PDFDict& attrs);

  // This node's value when present, otherwise the nearest ancestor's.
  std::optional<PDFObject> resolve_resources() const { return copy_of(find(kResources)); }
  std::optional<PDFObject> resolve_mediabox() const { return copy_of(find(kMediaBox)); }
  std::optional<PDFObject> resolve_cropbox() const { return copy_of(find(kCropBox)); }
  std::optional<PDFObject> resolve_rotate() const { return copy_of(find(kRotate)); }

 private:
  enum Slot : std::size_t { kResources, kMediaBox, kCropBox, kRotate, kSlotCount };

  const std::optional<PDFObject>& own(Slot slot) const;
  const PDFObject* find(Slot slot) const;
  static std::optional<PDFObject> copy_of(const PDFObject* obj) {
    return obj ? std::optional<PDFObject>(*obj) : std::nullopt;
  }

  // For each key, the nearest node of the chain (this one included) that holds it. Computed once
  // when the node is made, so lookups take constant time however deep the tree is.
  std::array<const InheritedNode*, kSlotCount> nearest_{};
};

// The depth-first, pre-order walk of the page tree in /Kids order. It keeps an explicit stack and
// visits each object number once, so deep or cyclic trees neither recurse nor loop.
class PageTreeWalk {
 public:
  struct Found {
    std::uint32_t objid;
    SharedObject object;  // the page dictionary
    InheritedNode::Ptr inherited;
  };

  // Absent when the catalog's /Pages is missing or not an indirect reference.
  static std::optional<PageTreeWalk> start(const PDFDocument& doc);

  // The next page, or nothing when the tree is exhausted. Objects that cannot be loaded, are
  // not dictionaries or have another type are skipped.
  std::optional<Found> next(const PDFDocument& doc);

 private:
  // The kids of one Pages node still to visit, in /Kids order. Holding the array with a cursor
  // instead of one stack entry per kid gives the same order: a Pages kid's frame goes on top,
  // so its subtree comes before its later siblings.
  struct Frame {
    SharedObject owner;  // keeps `kids` alive: the Pages node, or the array it names
    const PDFArray* kids = nullptr;
    std::size_t next = 0;
    InheritedNode::Ptr node;
    std::uint64_t serial = 0;
  };
  // Where the frame of a /Kids array given by reference sits, so that a second Pages node
  // naming the same array takes it over rather than rereading it from the start.
  struct FrameSlot {
    std::size_t index;
    std::uint64_t serial;
  };

  // `node` is a Pages dictionary; its /Kids are walked next.
  void push_kids(const PDFDocument& doc, SharedObject node, InheritedNode::Ptr child);

  std::optional<std::pair<std::uint32_t, InheritedNode::Ptr>> root_;
  std::vector<Frame> stack_;
  std::unordered_map<std::uint32_t, FrameSlot> shared_kids_;
  std::uint64_t serial_ = 0;
  std::unordered_set<std::uint32_t> visited_;
};

// The page dictionary with that object number, for the whole-file scan: only a dictionary whose
// /Type is the name Page counts. Null otherwise.
SharedObject fallback_page(const PDFDocument& doc, std::uint32_t objid);

}  // namespace veltrin
