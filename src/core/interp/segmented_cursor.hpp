// Reads a list of byte buffers as one continuous stream without joining them: positions are
// global offsets into their virtual concatenation. Nothing here fails; reading past the end
// yields nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/bytes.hpp"

namespace veltrin {

class SegmentedCursor {
 public:
  // Empty buffers are left out; the others are shared, not copied.
  explicit SegmentedCursor(std::vector<SharedBytes> segments);

  // The global position; total_len() at the end.
  std::size_t tell() const {
    return at_end() ? total_len_ : offsets_[seg_index_] + seg_pos_;
  }
  // Positions at or beyond the end move to the end.
  void set_pos(std::size_t pos);
  bool at_end() const { return seg_index_ >= segments_.size(); }
  // Moves from the end of a segment to the start of the next. The cursor keeps itself
  // normalised after every move, so this only restores that state.
  void normalize();
  // The rest of the current segment (empty at the end).
  ByteView current_slice() const {
    return at_end() ? ByteView() : segments_[seg_index_].view().subspan(seg_pos_);
  }
  std::optional<std::uint8_t> peek() const {
    if (at_end()) return std::nullopt;
    return segments_[seg_index_][seg_pos_];
  }
  // The byte n bytes ahead, across segments.
  std::optional<std::uint8_t> peek_at(std::size_t n) const;
  void advance(std::size_t n) {
    // Most moves stay inside the current segment.
    if (!at_end() && n < segments_[seg_index_].size() - seg_pos_) {
      seg_pos_ += n;
      return;
    }
    advance_across(n);
  }
  std::optional<std::uint8_t> advance_one() {
    if (at_end()) return std::nullopt;
    const std::uint8_t b = segments_[seg_index_][seg_pos_];
    if (++seg_pos_ == segments_[seg_index_].size()) next_segment();
    return b;
  }
  // True when the next bytes, across segments, equal `bytes`.
  bool match_bytes(ByteView bytes) const;

  std::size_t total_len() const { return total_len_; }
  std::size_t segment_count() const { return segments_.size(); }
  std::size_t seg_index() const { return seg_index_; }
  std::size_t seg_pos() const { return seg_pos_; }
  const SharedBytes& segment(std::size_t i) const { return segments_[i]; }
  std::size_t segment_offset(std::size_t i) const { return offsets_[i]; }
  // The first byte of the segment after the current one, if there is one.
  std::optional<std::uint8_t> next_segment_first_byte() const {
    if (seg_index_ + 1 >= segments_.size()) return std::nullopt;
    return segments_[seg_index_ + 1][0];
  }

  // The byte at a global position, wherever the cursor stands.
  std::optional<std::uint8_t> byte_at(std::size_t pos) const;
  // The bytes [from, to): a shared slice when they lie in one segment, a copy otherwise.
  SharedBytes range(std::size_t from, std::size_t to) const;

 private:
  void next_segment() {
    ++seg_index_;
    seg_pos_ = 0;
  }
  void advance_across(std::size_t n);
  // The segment holding `pos`, which must be below total_len().
  std::size_t segment_of(std::size_t pos) const;

  std::vector<SharedBytes> segments_;
  std::vector<std::size_t> offsets_;
  std::size_t seg_index_ = 0;
  std::size_t seg_pos_ = 0;
  std::size_t total_len_ = 0;
};

}  // namespace veltrin
