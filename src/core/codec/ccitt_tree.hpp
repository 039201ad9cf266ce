// Binary code trees of the group 4 fax decoder: the mode codes, the white and black run
// lengths, and the uncompressed-mode codes. Each is built once per process and shared read-only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrin::ccitt {

enum class ModeKind : std::uint8_t { Vertical, Horizontal, Pass, Uncompressed, Extension, Eofb };

struct Mode {
  ModeKind kind = ModeKind::Pass;
  std::int32_t dx = 0;     // Vertical: the offset from b1
  std::uint8_t ext = 0;    // Extension: 1 to 7

  bool operator==(const Mode&) const = default;
};

// A run length, a mode, or a text of pixel digits for uncompressed mode (a text led by "T" ends
// that mode: its second character is the colour to go on with, the rest the pixels first).
using HuffValue = std::variant<std::int32_t, Mode, std::string>;

struct HuffNode {
  struct Empty {};
  struct Branch {
    std::uint32_t child[2];  // node indices: the 0 child, then the 1 child
  };
  struct Leaf {
    HuffValue value;
  };
  std::variant<Empty, Branch, Leaf> node;
};

// Nodes in one vector, the root first; a decoder's place in the tree is a node index.
class HuffTree {
 public:
  static constexpr std::uint32_t kRoot = 0;

  HuffTree() : nodes_(1) {}

  // Inserts one code given as "0" and "1" characters, turning empty nodes on the way into
  // branches and putting the leaf at the end in place of whatever was there. A code whose path
  // runs through an existing leaf is a broken table: the process aborts.
  void add(std::string_view code, HuffValue value);

  const HuffNode& at(std::uint32_t index) const { return nodes_[index]; }
  std::size_t size() const { return nodes_.size(); }
  // The number of leaves reachable from the root.
  std::size_t leaf_count() const;

 private:
  std::uint32_t branch_at(std::uint32_t index);

  std::vector<HuffNode> nodes_;
};

const HuffTree& mode_tree();
const HuffTree& white_tree();
const HuffTree& black_tree();
const HuffTree& uncompressed_tree();

}  // namespace veltrin::ccitt
