// Throughput of the object tokenizer and the PDF object parser over a large generated input of
// mixed objects (numbers, names, literal and hex strings, references, arrays, dictionaries).
// Usage: tokenizer_bench [megabytes]   (default 50)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/parser/parser.hpp"
#include "core/parser/tokenizer.hpp"

namespace {

using namespace veltrin;

// A xorshift generator with a fixed nonzero seed, so every run generates the same input.
struct Rng {
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  // Returns a value from 0 to n - 1; n must be positive.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

// Appends one random PDF object, recursing for array elements and dictionary values.
void append_value(std::string& out, Rng& rng, int depth) {
  static const char* const kNames[] = {"/Type", "/Page", "/Font", "/Length", "/Filter",
                                       "/FlateDecode", "/MediaBox", "/Resources", "/A#20B"};
  // Below depth 3 the draw covers all 10 cases, including arrays (8) and dictionaries (default);
  // from depth 3 on only the 8 scalar cases remain, so nesting never exceeds three containers.
  switch (rng.below(depth < 3 ? 10 : 8)) {
    case 0: out += std::to_string(rng.below(100000)); break;
    case 1:
      out += std::to_string(rng.below(1000)) + "." + std::to_string(rng.below(10000));
      break;
    // Draws one of all 9 names, including one that uses a # escape.
    case 2: out += kNames[rng.below(9)]; break;
    // A literal string with escaped parentheses, an octal escape and a newline escape.
    case 3: out += "(Hello \\(world\\) \\101\\n text " + std::to_string(rng.below(99)) + ")"; break;
    case 4: {
      out += "<";
      // Hex strings of 8 to 47 digits, so both odd and even lengths occur.
      const int n = 8 + rng.below(40);
      for (int i = 0; i < n; ++i) out += "0123456789ABCDEF"[rng.below(16)];
      out += ">";
      break;
    }
    case 5: out += std::to_string(1 + rng.below(5000)) + " 0 R"; break;
    case 6: out += rng.below(2) ? "true" : "null"; break;
    case 7: out += "-" + std::to_string(rng.below(500)) + ".25"; break;
    case 8: {
      out += "[";
      const int n = rng.below(8);
      for (int i = 0; i < n; ++i) {
        out += ' ';
        append_value(out, rng, depth + 1);
      }
      out += "]";
      break;
    }
    // Dictionaries hold 0 to 5 entries, so empty ones occur.
    default: {
      out += "<<";
      const int n = rng.below(6);
      for (int i = 0; i < n; ++i) {
        out += kNames[rng.below(9)];
        out += ' ';
        append_value(out, rng, depth + 1);
      }
      out += ">>";
      break;
    }
  }
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 50.0;
  const std::size_t target = static_cast<std::size_t>(megabytes * 1024 * 1024);
  std::string input;
  // The extra 4,096 bytes leave room for the final value, which can overshoot the target.
  input.reserve(target + 4096);
  Rng rng;
  // Whole values are appended until the target is passed; one separator in 8 is a newline.
  while (input.size() < target) {
    append_value(input, rng, 0);
    input += rng.below(8) ? ' ' : '\n';
  }
  const double mb = static_cast<double>(input.size()) / (1024.0 * 1024.0);
  std::printf("input: %.1f MB of generated objects\n", mb);

  double best_tokens = 1e300;
  double best_objects = 1e300;
  std::size_t tokens = 0;
  std::size_t objects = 0;
  // Three rounds, keeping the best time of each stage.
  for (int round = 0; round < 3; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    auto lexer = PSBaseParser::borrowed(as_bytes(input));
    tokens = 0;
    for (;;) {
      auto t = lexer.next_token();
      // An error aborts the run; a successful result that holds no token marks the end of input.
      if (!t) {
        std::fprintf(stderr, "tokenizer error: %s\n", t.error().message().c_str());
        return 1;
      }
      if (!*t) break;
      ++tokens;
    }
    best_tokens = std::min(best_tokens, seconds_since(t0));

    t0 = std::chrono::steady_clock::now();
    auto parser = PDFParser::borrowed(as_bytes(input));
    objects = 0;
    for (;;) {
      auto o = parser.parse_object();
      if (!o) {
        // The parser reports the end of input as UnexpectedEof, which ends the loop normally; any
        // other error aborts.
        if (o.error().kind() == PdfError::Kind::UnexpectedEof) break;
        std::fprintf(stderr, "parser error: %s\n", o.error().message().c_str());
        return 1;
      }
      ++objects;
    }
    best_objects = std::min(best_objects, seconds_since(t0));
  }
  // Throughput is the input size divided by the best of the three times.
  std::printf("tokenize:  %zu tokens, %.3f s, %.1f MB/s\n", tokens, best_tokens, mb / best_tokens);
  std::printf("parse:     %zu objects, %.3f s, %.1f MB/s\n", objects, best_objects,
              mb / best_objects);
  return 0;
}
