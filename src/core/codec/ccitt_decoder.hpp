// Group 4 fax decoding into packed rows: one bit per pixel, the first pixel in the most
// significant bit, each row padded to a whole byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/codec/ccitt_parser.hpp"
#include "core/model/bytes.hpp"

namespace veltrin {

class CCITTFaxDecoder {
 public:
  // Without `reversed` a white pixel is a 1 bit (BlackIs1 false); with it a black pixel is.
  CCITTFaxDecoder(std::size_t width, bool bytealign, bool reversed)
      : parser_(width, bytealign), reversed_(reversed) {}

  // Decodes more coded bytes and packs every line they complete.
  void feedbytes(ByteView data);
  // Packs one line onto the output; `y` is not used.
  void output_line(std::uint64_t y, std::span<const std::int8_t> bits);
  // The rows packed so far; the decoder keeps them and may go on.
  Bytes close() const { return buf_; }
  std::size_t output_size() const { return buf_.size(); }

  CCITTG4Parser& parser() { return parser_; }
  const CCITTG4Parser& parser() const { return parser_; }
  bool reversed() const { return reversed_; }

 private:
  CCITTG4Parser parser_;
  bool reversed_;
  Bytes buf_;
};

}  // namespace veltrin
