// The page arena: one per worker, reset before every page. While a page is interpreted the
// layout device writes compact records (arena_records.hpp) through an ArenaContext: texts are
// interned once and referred to by a 32-bit StrKey, colours are interned once per bit pattern
// and referred to by a ColorId, and record lists live in a bump region that the reset empties in
// one step. Every key, colour id and record is valid only until the arena's next reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/arena/bump.hpp"
#include "core/arena/interner.hpp"

namespace veltrin {

// The key of an interned string: its position in the interner plus one, never 0.
enum class StrKey : std::uint32_t {};
// The index of an interned colour in the arena's colour list.
enum class ColorId : std::size_t {};

// How records are read back. The table finder holds one by reference, so the same code reads
// from a live context or from a whole arena.
class ArenaLookup {
 public:
  // The key's text. A key the arena did not issue since its last reset stops the process.
  virtual std::string_view resolve(StrKey key) const = 0;
  // The colour's components. An id at or past the colour list's end stops the process.
  virtual std::span<const double> color(ColorId id) const = 0;

 protected:
  ArenaLookup() = default;
  ArenaLookup(const ArenaLookup&) = default;
  ArenaLookup& operator=(const ArenaLookup&) = default;
  ~ArenaLookup() = default;
};

class ArenaContext;

class PageArena final : public ArenaLookup {
 public:
  PageArena() = default;
  // Records point into the arena: it stays where it is (hold it by pointer to move it).
  PageArena(const PageArena&) = delete;
  PageArena& operator=(const PageArena&) = delete;

  // Prepares the next page: records, keys and colours of the previous page are released; one
  // bump block and the tables' capacity stay for reuse.
  void reset();
  ArenaContext context();

  // Stops the process with "Failed to get or intern string" once the key space is exhausted.
  StrKey intern(std::string_view text);
  std::string_view resolve(StrKey key) const override;
  std::span<const double> color(ColorId id) const override;

  // Bytes the arena holds: bump blocks, interned texts and the tables' capacity.
  std::size_t retained_bytes() const;

 private:
  friend class ArenaContext;

  // Colours are keyed by their components' bit patterns: 0.0 and -0.0 differ, a NaN matches
  // only the same NaN. The key views the components stored in `colors_`.
  struct ColorKey {
    const double* data;
    std::size_t size;
  };
  struct ColorKeyHash {
    std::size_t operator()(const ColorKey& key) const;
  };
  struct ColorKeyEq {
    bool operator()(const ColorKey& a, const ColorKey& b) const;
  };

  ColorId intern_color(std::span<const double> components);

  BumpRegion bump_;
  StringInterner interner_;
  std::vector<std::vector<double>> colors_;
  std::unordered_map<ColorKey, ColorId, ColorKeyHash, ColorKeyEq> color_index_;
};

// The view of a PageArena that one page's interpretation works through. It refers to the arena,
// which must outlive it; while it is in use the arena is reached only through it.
class ArenaContext final : public ArenaLookup {
 public:
  explicit ArenaContext(PageArena& arena) : arena_(&arena) {}

  // Where the page's and figures' record lists are allocated.
  BumpRegion& bump() const { return arena_->bump_; }
  StrKey intern(std::string_view text) { return arena_->intern(text); }
  // Equal bit patterns give equal ids; ids are dense and follow first appearance.
  ColorId intern_color(std::span<const double> components) {
    return arena_->intern_color(components);
  }
  std::string_view resolve(StrKey key) const override { return arena_->resolve(key); }
  std::span<const double> color(ColorId id) const override { return arena_->color(id); }

 private:
  PageArena* arena_;
};

}  // namespace veltrin
