/*
 * For each of four layout parameter sets, the code builds 400 random record pages from seeds
 * 0..399, each in a fresh arena. It runs the page reader with groups kept and with groups dropped,
 * and runs the text reader too. Each of the three outputs is hashed with SHA-256, and the hashes
 * are appended in page order. digest_hex of that joined string forms the variant's line.
 */
#include "support/random_pages_digest.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/codec/digest.hpp"
#include "support/layout_digest.hpp"
#include "support/record_pages.hpp"

namespace veltrin::testing {
namespace {

constexpr std::uint64_t kPages = 400;

struct Variant {
  const char* name;
  std::optional<double> boxes_flow;
  bool detect_vertical;
};

// A boxes_flow of nullopt is the not-grouped case. The vertical-flow variants also turn on
// vertical detection.
constexpr std::array<Variant, 4> kVariants = {{{"grouped", 0.5, false},
                                                {"not-grouped", std::nullopt, false},
                                                {"vertical-flow-minus", -0.3, true},
                                                {"vertical-flow-one", 1.0, true}}};

ByteView bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::vector<std::string> random_pages_digest(const PageReader& pages, const TextReader& text) {
  std::vector<std::string> out;
  for (const Variant& v : kVariants) {
    const LAParams laparams =
        LAParams::create(0.5, 2.0, 0.5, 0.1, v.boxes_flow, v.detect_vertical, false).value();
    std::string joined;  // the page digests in order
    for (std::uint64_t seed = 0; seed < kPages; ++seed) {
      PageArena arena;
      arena.reset();
      RecordPageMaker maker(arena, seed);
      // The seed serves as both the random seed and the page id, so each page number always gives
      // the same records.
      const ArenaPage page = maker.page(static_cast<std::int32_t>(seed));
      const std::string kept = serialize_page(pages(page, arena, laparams, true));
      const std::string dropped = serialize_page(pages(page, arena, laparams, false));
      const std::string written = text(page, arena, laparams);
      // The order kept, dropped, written is fixed, and the saved lines depend on it.
      for (const std::string* part : {&kept, &dropped, &written}) {
        const auto digest = sha256({bytes_of(*part)});
        joined.append(digest.begin(), digest.end());
      }
    }
    out.push_back(std::string(v.name) + " " + digest_hex(joined) + " " + std::to_string(kPages));
  }
  return out;
}

}  // namespace veltrin::testing
