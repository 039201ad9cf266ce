// A seeded mutation driver: starts from the target's seeds (and any files named on the command
// line), applies random mutations from a fixed-seed generator, and runs the target until the
// time is up. Without coverage feedback it keeps a bounded pool of mutants to explore from, so
// a run is repeatable for a given seed up to how many iterations fit in the time.
//
//   fuzz_<name> [--seed N] [--seconds S] [--max-len L] [--crash-dir DIR] [FILE...]
//
// An input that fails (a sanitizer report or a broken check) is written to DIR/crash-input.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz_target.hpp"

extern "C" void __sanitizer_set_death_callback(void (*callback)());

namespace {

// The input being run, for the failure report.
std::string g_current;
std::string g_crash_path = "crash-input";

void save_current_input() {
  if (FILE* f = std::fopen(g_crash_path.c_str(), "wb")) {
    std::fwrite(g_current.data(), 1, g_current.size(), f);
    std::fclose(f);
    std::fprintf(stderr, "failing input (%zu bytes) written to %s\n", g_current.size(),
                 g_crash_path.c_str());
  }
}

struct Options {
  std::uint64_t seed = 1;
  double seconds = 60;
  std::size_t max_len = 4096;
  std::string crash_dir = ".";
  std::vector<std::string> files;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--seed") o.seed = std::stoull(value());
    else if (arg == "--seconds") o.seconds = std::stod(value());
    else if (arg == "--max-len") o.max_len = std::stoull(value());
    else if (arg == "--crash-dir") o.crash_dir = value();
    else o.files.push_back(arg);
  }
  return o;
}

class Mutator {
 public:
  Mutator(std::uint64_t seed, std::size_t max_len) : rng_(seed), max_len_(max_len) {}

  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::size_t(rng_() % n); }

  void mutate(std::string& s, const std::vector<std::string>& pool) {
    const std::size_t rounds = 1 + below(8);
    for (std::size_t r = 0; r < rounds; ++r) {
      switch (below(9)) {
        case 0:  // flip a bit
          if (!s.empty()) s[below(s.size())] ^= char(1u << below(8));
          break;
        case 1:  // a random byte
          if (!s.empty()) s[below(s.size())] = char(rng_());
          break;
        case 2:  // an interesting byte
          if (!s.empty()) {
            static const unsigned char kBytes[] = {0x00, 0x01, 0x7F, 0x80, 0x81, 0xFE, 0xFF,
                                                   '~', 'z', '>', '<', '0', 'u', 0xE0, 0x26};
            s[below(s.size())] = char(kBytes[below(sizeof kBytes)]);
          }
          break;
        case 3: {  // insert random bytes
          const std::size_t n = 1 + below(16);
          std::string bytes(n, '\0');
          for (char& c : bytes) c = char(rng_());
          s.insert(below(s.size() + 1), bytes);
          break;
        }
        case 4: {  // erase a range
          if (s.empty()) break;
          const std::size_t at = below(s.size());
          s.erase(at, 1 + below(std::min<std::size_t>(32, s.size() - at)));
          break;
        }
        case 5: {  // duplicate a range
          if (s.empty()) break;
          const std::size_t at = below(s.size());
          const std::size_t n = 1 + below(std::min<std::size_t>(64, s.size() - at));
          s.insert(below(s.size() + 1), s.substr(at, n));
          break;
        }
        case 6: {  // splice in a piece of another input
          const std::string& other = pool[below(pool.size())];
          if (other.empty()) break;
          const std::size_t at = below(other.size());
          s.insert(below(s.size() + 1), other.substr(at, 1 + below(other.size() - at)));
          break;
        }
        case 7:  // cut the end off
          if (!s.empty()) s.resize(below(s.size()));
          break;
        case 8: {  // a big-endian 32-bit value somewhere (lengths, counts)
          if (s.size() < 4) break;
          static const std::uint32_t kValues[] = {0, 1, 255, 256, 65535, 65536, 0x7FFFFFFF,
                                                  0xFFFFFFFF, 0x1FFFFFFF, 300};
          const std::uint32_t v = kValues[below(std::size(kValues))];
          const std::size_t at = below(s.size() - 3);
          for (int k = 0; k < 4; ++k) s[at + k] = char(v >> (24 - 8 * k));
          break;
        }
      }
    }
    if (s.size() > max_len_) s.resize(max_len_);
  }

 private:
  std::mt19937_64 rng_;
  std::size_t max_len_;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void run(const std::string& input) {
  g_current = input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

}  // namespace

void fuzz_report_failure() { save_current_input(); }

int main(int argc, char** argv) {
  const Options opt = parse(argc, argv);
  std::filesystem::create_directories(opt.crash_dir);
  g_crash_path = opt.crash_dir + "/crash-input";
  __sanitizer_set_death_callback(save_current_input);

  std::vector<std::string> pool = fuzz_seed_inputs();
  for (const auto& f : opt.files) pool.push_back(read_file(f));
  pool.push_back(std::string());
  for (const auto& s : pool) run(s);
  const std::size_t seeds = pool.size();
  constexpr std::size_t kPoolLimit = 512;

  Mutator m(opt.seed, opt.max_len);
  const auto start = std::chrono::steady_clock::now();
  const auto limit = std::chrono::duration<double>(opt.seconds);
  std::uint64_t iterations = 0;
  while (std::chrono::steady_clock::now() - start < limit) {
    for (int batch = 0; batch < 64; ++batch) {
      std::string input = pool[m.below(pool.size())];
      m.mutate(input, pool);
      run(input);
      ++iterations;
      // Keep some mutants to mutate further; the seeds always stay.
      if (m.below(16) == 0) {
        if (pool.size() < kPoolLimit) pool.push_back(std::move(input));
        else pool[seeds + m.below(kPoolLimit - seeds)] = std::move(input);
      }
    }
  }
  std::cout << "seed " << opt.seed << ": " << iterations << " inputs in " << opt.seconds
            << " s, no failure\n";
  return 0;
}
