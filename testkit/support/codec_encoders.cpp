/*
 * Test-side encoders that turn plain bytes into ASCII85, ASCIIHex, RunLength and LZW data, plus
 * BitWriter, which packs variable-width codes most significant bit first. Both LZW functions write
 * through a BitWriter: lzw_codes writes codes the caller picks, while lzw_encode builds its own
 * string table. Each encoder returns the whole stream, ending with its end marker.
 */
#include "codec_encoders.hpp"

#include <map>

namespace veltrin::testing {

// Takes the low `width` bits of code, highest first, into acc_ and appends a byte every eighth
// bit; put(256, 9) appends 0x80 and keeps one 0 bit held.
void BitWriter::put(std::uint32_t code, unsigned width) {
  for (unsigned k = width; k-- > 0;) {
    acc_ = (acc_ << 1) | ((code >> k) & 1);
    if (++held_ == 8) {
      out_.push_back(char(acc_ & 0xFF));
      acc_ = 0;
      held_ = 0;
    }
  }
}

void BitWriter::put_bits(std::string_view bits) {
  for (char c : bits) {
    if (c == '0' || c == '1') put(c == '1' ? 1 : 0, 1);
  }
}

// Const, so the writer can go on after it: the held bits are shifted to the top of a last byte,
// and the rest of that byte is zero.
std::string BitWriter::finish() const {
  std::string out = out_;
  if (held_ > 0) out.push_back(char((acc_ << (8 - held_)) & 0xFF));
  return out;
}

std::string pack_bits(std::string_view bits) {
  BitWriter w;
  w.put_bits(bits);
  return w.finish();
}

// k counts codes after the clear, from 1. Under early_change 1, codes 1 to 254 take 9 bits and
// code 255 takes 10; under early_change 0, code 255 still takes 9 bits.
std::string lzw_codes(const std::vector<unsigned>& codes, int early_change) {
  const unsigned first10 = early_change ? 255 : 256;
  const unsigned first11 = early_change ? 767 : 768;
  const unsigned first12 = early_change ? 1791 : 1792;
  BitWriter w;
  // The clear code is 9 bits wide because the table starts empty.
  w.put(256, 9);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::size_t k = i + 1;
    w.put(codes[i], k < first10 ? 9 : k < first11 ? 10 : k < first12 ? 11 : 12);
  }
  return w.finish();
}

std::string ascii85_encode(std::string_view plain) {
  std::string out;
  // Each group of up to four bytes becomes a big-endian value with missing bytes zero. Only a full
  // all-zero group becomes 'z'.
  for (std::size_t i = 0; i < plain.size(); i += 4) {
    const std::size_t n = std::min<std::size_t>(4, plain.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      v = (v << 8) | (k < n ? std::uint8_t(plain[i + k]) : 0);
    }
    if (n == 4 && v == 0) {
      out += 'z';
      continue;
    }
    char group[5];
    // Base-85 digits are made lowest first into group[4] down to group[0], then only the first n +
    // 1 are kept.
    for (int k = 4; k >= 0; --k) {
      group[k] = char('!' + v % 85);
      v /= 85;
    }
    out.append(group, n + 1);
  }
  return out + "~>";
}

std::string asciihex_encode(std::string_view plain) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : plain) {
    // High nibble first, so byte 0x3C gives "3C".
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + ">";
}

std::string runlength_encode(std::string_view plain) {
  std::string out;
  std::size_t i = 0;
  while (i < plain.size()) {
    std::size_t run = 1;
    while (i + run < plain.size() && run < 128 && plain[i + run] == plain[i]) ++run;
    // A repeat of 3 to 128 bytes is written as 257 - run and then the byte: 3 gives 254, 128 gives
    // 129.
    if (run >= 3) {
      out += char(257 - run);
      out += plain[i];
      i += run;
      continue;
    }
    std::size_t lit = 0;
    // At least one byte is taken, since bytes i..i+2 are not three equal bytes when run < 3. So
    // lit - 1 never underflows.
    while (i + lit < plain.size() && lit < 128) {
      // Stop the literal run in front of three equal bytes.
      if (i + lit + 2 < plain.size() && plain[i + lit] == plain[i + lit + 1] &&
          plain[i + lit] == plain[i + lit + 2]) {
        break;
      }
      ++lit;
    }
    out += char(lit - 1);
    out.append(plain.substr(i, lit));
    i += lit;
  }
  return out + char(128);
}

std::string lzw_encode(std::string_view plain, int early_change) {
  BitWriter w;
  unsigned width = 9;
  // Keys are strings of two or more bytes. A single byte is its own code, 256 is clear and 257 is
  // end of data, so entries start at 258.
  std::map<std::string, unsigned> table;
  unsigned next = 258;
  auto clear = [&] {
    w.put(256, width);
    table.clear();
    next = 258;
    width = 9;
  };
  clear();
  std::string cur;
  // The first code of the next width follows the entry 2^width - early_change.
  auto widen = [&] {
    // Under early_change 1, adding entry 511 makes next 512 and widens to 10 bits. Under
    // early_change 0, the widening comes only after entry 512.
    if (next - 1 + unsigned(early_change) >= (1u << width) && width < 12) ++width;
  };
  auto emit = [&](const std::string& s) {
    w.put(s.size() == 1 ? std::uint8_t(s[0]) : table.at(s), width);
  };
  for (char c : plain) {
    std::string ext = cur + c;
    if (cur.empty() || ext.size() == 1 || table.count(ext)) {
      cur = ext;
      continue;
    }
    emit(cur);
    table[ext] = next++;
    widen();
    // When the table is full, a clear code is written at the current width and the state is reset.
    if (next == 4096) clear();
    cur = std::string(1, c);
  }
  if (!cur.empty()) {
    // The decoder adds an entry for the last code too: the end code may come one bit wider.
    emit(cur);
    ++next;
    widen();
  }
  // The end code is written at the width in force, which may have just grown.
  w.put(257, width);
  return w.finish();
}

}  // namespace veltrin::testing
