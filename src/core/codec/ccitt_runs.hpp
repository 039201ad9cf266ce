// Group 4 fax decoding that keeps each line as its changing elements (the positions where the
// colour changes) instead of a value per pixel, as fax decoders in the field do: a code costs
// about the same whatever the line's width, so the work of a decode grows with the coded bytes
// read and the changes they make, never with the coded width alone. The codes are read exactly
// as CCITTG4Parser reads them, and every line equals the parser's line for the same data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/codec/ccitt_codes.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

class CCITTRunDecoder : public ccitt::G4CodeReader<CCITTRunDecoder> {
 public:
  // `width` is 1 to limits::kMaxFaxLineWidth pixels.
  CCITTRunDecoder(std::size_t width, bool bytealign);

  // The lines completed since the last clear_completed, in order, each as its changing
  // elements: ascending, every one below the width. A line starts white (the imaginary pixel
  // before it), so the pixels from the first change up to the second are black, from the second
  // up to the third white, and so on.
  std::size_t completed() const { return completed_ends_.size(); }
  std::span<const std::uint32_t> completed_line(std::size_t i) const;
  void clear_completed();

  // The line being decoded, as its changes so far; pixels past a0 are those written before a0
  // last moved back, or white.
  std::vector<std::uint32_t> current_line() const;

  std::size_t width() const { return width_; }
  std::int64_t curpos() const { return curpos_; }
  // Lines completed since the start.
  std::uint64_t y() const { return y_; }

 private:
  friend class ccitt::G4CodeReader<CCITTRunDecoder>;

  void do_vertical(std::int32_t dx);
  void do_pass();
  void do_horizontal(std::uint64_t n1, std::uint64_t n2);
  void do_uncompressed(std::string_view bits);
  void flush_line();

  std::uint32_t find_b1() const;
  std::uint32_t find_b2(std::uint32_t b1) const;
  // The first change of the reference line at or after `from` that makes the line `value`.
  std::uint32_t next_change_to(std::uint32_t from, int value) const;
  // Makes pixels [from, to) of the current line `value`; what lies outside the line is skipped.
  void fill(std::int64_t from, std::int64_t to, int value);

  std::uint32_t width_;
  std::int64_t curpos_ = -1;
  std::uint64_t y_ = 0;
  // The current line's changes, split where it was last written (every line is written from
  // a0 on, and a0 moves back by at most two pixels a code): those before the split ascending in
  // `left_`, those after it descending in `right_`, so that a write costs the changes it
  // replaces.
  std::vector<std::uint32_t> left_;
  std::vector<std::uint32_t> right_;
  std::vector<std::uint32_t> ref_;  // the reference line's changes, ascending
  std::vector<std::uint32_t> completed_changes_;
  std::vector<std::size_t> completed_ends_;
};

}  // namespace veltrin
