// Writes the digest of everything the shared corpus gives (whole-document text, every layout
// item of every page, the tables; see testkit/support/layout_digest.hpp) for the corpus test
// to compare against:
//
//   build/bench/layout_digest tests/core/corpus/layout_digest.txt
//
// `--no-cache` opens the documents without an object cache and turns font caching off; run
// under `taskset -c 0` it gives the one-thread digest. Either must give the same file.
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/corpus_support.hpp"
#include "support/layout_digest.hpp"

int main(int argc, char** argv) {
  using namespace veltrin;
  testing::DigestRun run;
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-cache") == 0) {
      run.caching = false;
    } else if (output == nullptr) {
      output = argv[i];
    } else {
      output = nullptr;
      break;
    }
  }
  if (output == nullptr) {
    std::cerr << "usage: layout_digest [--no-cache] OUTPUT\n";
    return 2;
  }
  std::vector<testing::DigestFile> files;
  for (const auto& path : testing::corpus_files()) {
    files.push_back({path, testing::corpus_password(path)});
  }
  if (std::filesystem::exists(testing::corpus_book())) files.push_back({testing::corpus_book(), ""});
  if (files.empty()) {
    std::cerr << "the shared corpus is not beside the project\n";
    return 1;
  }
  std::ofstream out(output);
  out << "# Made by: build/bench/layout_digest" << (run.caching ? "" : " --no-cache") << ' '
      << output << "\n# One line per file and result: <file> <what>:<variant> <digest> <count>\n";
  for (const std::string& line : testing::files_digest(files, run)) out << line << '\n';
  if (!out) {
    std::cerr << "cannot write " << output << '\n';
    return 1;
  }
  return 0;
}
