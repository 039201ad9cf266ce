// Encoders for the stream filters the core only decodes, so tests can make encoded data of any
// shape: written from the filter definitions, independently of the decoders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrin::testing {

// ASCII85: four bytes to five characters, "z" for a group of four zero bytes, a last group of
// n bytes to n + 1 characters, then "~>".
std::string ascii85_encode(std::string_view plain);

// Upper-case hexadecimal pairs, then ">".
std::string asciihex_encode(std::string_view plain);

// RunLength: repeated runs for three or more equal bytes, literal runs otherwise, then 128.
std::string runlength_encode(std::string_view plain);

// LZW with a clear code first, codes widening as EarlyChange `early_change` (0 or 1) says, a
// clear code whenever the table fills, and the end-of-data code last.
std::string lzw_encode(std::string_view plain, int early_change = 1);

// LZW codes as given, after a clear code, each as wide as the k-th code after a clear is under
// EarlyChange `early_change`: 9 bits up to the code that follows table entry 511 (EarlyChange
// 1) or 512 (EarlyChange 0), then 10, 11 and 12 bits. For hand-made streams: the widths do not
// restart after a clear inside the list.
std::string lzw_codes(const std::vector<unsigned>& codes, int early_change = 1);

// Packs codes most significant bit first, the last byte padded with zero bits.
class BitWriter {
 public:
  void put(std::uint32_t code, unsigned width);
  // A text of "0" and "1"; any other character (spaces to group codes) is ignored.
  void put_bits(std::string_view bits);
  std::string finish() const;

 private:
  std::string out_;
  std::uint32_t acc_ = 0;
  unsigned held_ = 0;
};

// put_bits of `bits` into a fresh writer.
std::string pack_bits(std::string_view bits);

}  // namespace veltrin::testing
