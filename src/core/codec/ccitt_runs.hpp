// Group 4 fax decoding that keeps each line as its changing elements (the positions where the
// colour changes) instead of a value per pixel, as fax decoders in the field do: a code costs
// about the same whatever the line's width and whatever the reference line holds, so the work of
// a decode grows with the coded bytes read and the changes they make, never with the coded width
// alone. The codes are read as CCITTG4Parser reads them (whole codes looked up where the data
// allows), and every line equals the parser's line for the same data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "core/codec/ccitt_codes.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

class CCITTRunDecoder : public ccitt::G4CodeReader<CCITTRunDecoder> {
 public:
  // Takes each completed line as its changing elements, valid for the call; false stops the
  // decoding there (the call that completed the line returns, and later ones decode nothing).
  using LineSink = std::function<bool(std::span<const std::uint32_t> changes)>;

  // `width` is 1 to limits::kMaxFaxLineWidth pixels. Without a sink the completed lines are
  // kept until clear_completed.
  CCITTRunDecoder(std::size_t width, bool bytealign, LineSink sink = {});

  // Decodes more coded bytes (G4CodeReader::feedbytes). Returns the bytes it read: all of them,
  // or up to the one where the end-of-block code or a stop ended the decoding.
  std::size_t feedbytes(ByteView data);

  // The lines completed since the last clear_completed (without a sink), in order, each as its
  // changing elements: ascending, every one below the width. A line starts white (the imaginary
  // pixel before it), so the pixels from the first change up to the second are black, from the
  // second up to the third white, and so on.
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
  // The sink asked to stop.
  bool stopped() const { return stopped_; }

 private:
  friend class ccitt::G4CodeReader<CCITTRunDecoder>;

  void do_vertical(std::int32_t dx);
  std::size_t do_vertical_zeros(std::size_t count);
  void do_pass();
  void do_horizontal(std::uint64_t n1, std::uint64_t n2);
  void do_uncompressed(std::string_view bits);
  // A line completes once a0 reaches the width.
  void flush_line() {
    if (curpos_ >= std::int64_t(width_)) complete_line();
  }
  void complete_line();

  // The index in ref_ of b1: the first change after a0 to the other colour than a0's. At the
  // start of a line the search takes in position 0, where a black first pixel changes from the
  // imaginary white before it.
  std::size_t find_b1();
  // Makes pixels [from, to) of the current line `value`; what lies outside the line is skipped.
  void fill(std::int64_t from, std::int64_t to, int value);
  // fill of [a, b), inside the line, where the line has changes past a.
  void fill_over(std::int64_t a, std::int64_t b, int value);

  std::uint32_t width_;
  LineSink sink_;
  bool stopped_ = false;
  std::int64_t curpos_ = -1;
  std::uint64_t y_ = 0;
  // The current line's changes, split where it was last written (every line is written from
  // a0 on, and a0 moves back by at most two pixels a code): those before the split ascending in
  // `left_`, those after it descending in `right_`, so that a write costs the changes it
  // replaces.
  std::vector<std::uint32_t> left_;
  std::vector<std::uint32_t> right_;
  // The reference line's changes, ascending, then three copies of the width: b1 is found at
  // most one past the first of them and b2 one past b1, so no search runs off the end.
  std::vector<std::uint32_t> ref_;
  // Where the last search for b1 ended. a0 moves back by at most two pixels a code, so the next
  // search starts from here and steps back over at most two changes: over a line, the searches
  // cost the changes of the reference line and a few steps a code, not a search of the whole
  // reference line each.
  std::size_t ref_at_ = 0;
  std::vector<std::uint32_t> completed_changes_;
  std::vector<std::size_t> completed_ends_;
};

}  // namespace veltrin
