/*
 * Decodes through the Group 4 parser and packs each completed line onto one buffer.
 */
#include "core/codec/ccitt_decoder.hpp"

namespace veltrin {

void CCITTFaxDecoder::feedbytes(ByteView data) {
  parser_.feedbytes(data);
  for (const CompletedLine& line : parser_.take_completed_lines()) output_line(line.y, line.bits);
}

void CCITTFaxDecoder::output_line(std::uint64_t /*y*/, std::span<const std::int8_t> bits) {
  const std::size_t start = buf_.size();
  // Ten pixels take (10 + 7) / 8 = 2 bytes, zeroed so only the 1 bits are set.
  buf_.resize(start + (bits.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    const int value = reversed_ ? 1 - int(bits[i]) : int(bits[i]);
    if (value != 0) buf_[start + i / 8] |= std::uint8_t(0x80u >> (i % 8));
  }
}

}  // namespace veltrin
