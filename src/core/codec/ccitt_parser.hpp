// Group 4 fax decoding (two-dimensional coding, with the uncompressed mode), driven bit by bit:
// coded bytes go in, completed lines of pixel values come out. A code split across calls is
// carried over in the parser's state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/codec/ccitt_codes.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

// Pixel values: 1 is white, 0 is black.
using CCITTLine = std::vector<std::int8_t>;

struct CompletedLine {
  std::uint64_t y;
  CCITTLine bits;

  bool operator==(const CompletedLine&) const = default;
};

// Lines are kept a pixel per byte, as the steps called on their own read and write them.
class CCITTG4Parser : public ccitt::G4CodeReader<CCITTG4Parser> {
 public:
  using ParseState = ccitt::ParseState;

  CCITTG4Parser(std::size_t width, bool bytealign);

  // Back to line 0: a white line, the mode codes, no completed lines.
  void reset();
  // The current line becomes the reference line; a new white line starts before its first pixel.
  void reset_line();

  // Decoding (feedbytes) collects the completed lines.
  std::vector<CompletedLine> take_completed_lines();

  // The coding steps. Called on their own, only do_uncompressed completes a line.
  void do_vertical(std::int32_t dx);
  void do_pass();
  void do_horizontal(std::uint64_t n1, std::uint64_t n2);
  // Each character "0" to "9" is a pixel value; anything else is skipped.
  void do_uncompressed(std::string_view bits);

  // The pixels before the current position, each as its decimal text ("" at the line start).
  std::string get_bits() const;

  std::size_t width() const { return width_; }
  const CCITTLine& curline() const { return curline_; }
  const CCITTLine& refline() const { return refline_; }
  std::int64_t curpos() const { return curpos_; }
  std::uint64_t y() const { return y_; }

  // Any values are accepted: a line of another length than the width, a position outside it.
  // Decoding then stays inside the lines it has and never fails; a line completes once the
  // position reaches the width.
  void set_curpos(std::int64_t pos) { curpos_ = pos; }
  void set_curline(CCITTLine line) { curline_ = std::move(line); }

 private:
  friend class ccitt::G4CodeReader<CCITTG4Parser>;

  // Completes the line once the position has reached the width.
  void flush_line();
  std::size_t find_b1() const;
  std::size_t find_b2(std::size_t b1) const;
  // Writes `value` to curline[from, to), skipping what lies past its end.
  void fill(std::int64_t from, std::int64_t to, std::int8_t value);

  std::size_t width_;
  CCITTLine curline_;
  CCITTLine refline_;
  std::int64_t curpos_ = -1;
  std::uint64_t y_ = 0;
  std::vector<CompletedLine> completed_lines_;
};

}  // namespace veltrin
