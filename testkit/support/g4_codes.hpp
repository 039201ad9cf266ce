// Group 4 fax code streams made up for tests and fuzz seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace veltrin::testing {

// Code streams of every kind: the vertical modes (back and forth), pass and horizontal codes
// with runs past any width, uncompressed mode, stray bits that form no code, and rarely an
// extension or end-of-block code, after which nothing more is decoded. Each code is picked for
// the state a decoder of `width` pixels is in at that point (a run of the colour it reads), so
// that the stream goes on decoding (a decoder without byte alignment). The codes come as a text
// of "0" and "1", for pack_bits.
std::string random_g4_codes(std::mt19937& rng, std::size_t codes, std::size_t width);

// A picture coded as a Group 4 encoder codes it (pass, vertical and horizontal modes, no end of
// block), rows of `width` pixels, each row a vector of `width` values with true for black.
struct G4Picture {
  std::string data;       // the coded bytes, the last one padded with zero bits
  std::size_t codes = 0;  // mode codes written (a horizontal code with its two runs is one)
};
G4Picture g4_encode(const std::vector<std::vector<bool>>& rows, std::size_t width);

}  // namespace veltrin::testing
