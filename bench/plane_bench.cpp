// Plane queries against a brute-force scan over 10,000 boxes: find and any_with_indices, on
// the static tree (one bulk load) and on the dynamic tree (one add per box).
//
//   build/bench/plane_bench [boxes] [queries]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "core/utils/plane.hpp"

namespace {

using veltrin::Plane;
using veltrin::Rect;

// idx is the item's position in the generated vector, and the rare predicate tests it.
struct Item {
  Rect box;
  std::size_t idx;
  Rect bbox() const { return box; }
};

// Page-like boxes: words of text scattered over a 612 x 792 page.
std::vector<Item> make_items(std::size_t n, std::mt19937_64& rng) {
  // Starts are drawn over 600 × 780, so a box can reach up to 640 × 794 and stick out past the 612
  // × 792 page.
  std::uniform_real_distribution<double> x(0, 600), y(0, 780), w(2, 40), h(6, 14);
  std::vector<Item> items;
  items.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x0 = x(rng), y0 = y(rng);
    items.push_back({{x0, y0, x0 + w(rng), y0 + h(rng)}, i});
  }
  return items;
}

std::vector<Rect> make_queries(std::size_t n, std::mt19937_64& rng) {
  // Query sides are drawn independently from 5 to 60, so queries are mostly not square.
  std::uniform_real_distribution<double> x(0, 600), y(0, 780), size(5, 60);
  std::vector<Rect> queries;
  queries.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x0 = x(rng), y0 = y(rng);
    queries.push_back({x0, y0, x0 + size(rng), y0 + size(rng)});
  }
  return queries;
}

using veltrin::bench::seconds;

void report(const char* what, std::size_t queries, double secs, std::size_t checksum) {
  std::printf("%-34s %9.3f us/query  (checksum %zu)\n", what, secs * 1e6 / double(queries),
              checksum);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000;
  const std::size_t q = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20000;
  // A fixed seed, with items drawn before queries from the same generator, repeats both sets from
  // run to run.
  std::mt19937_64 rng(7);
  const std::vector<Item> items = make_items(n, rng);
  const std::vector<Rect> queries = make_queries(q, rng);
  // An early-exit condition that holds for about one item in eight.
  auto rare = [](const Item& item) { return item.idx % 8 == 3; };

  // The same items go into two planes: one bulk extend, and n single adds.
  Plane<Item> static_plane;
  const double build_static = seconds([&] { static_plane.extend(items); });
  Plane<Item> dynamic_plane;
  const double build_dynamic = seconds([&] {
    for (const Item& item : items) dynamic_plane.add(item);
  });
  std::printf("%zu boxes, %zu queries\n", n, q);
  std::printf("%-34s %9.3f ms\n", "build static (bulk extend)", build_static * 1e3);
  std::printf("%-34s %9.3f ms\n", "build dynamic (add each)", build_dynamic * 1e3);

  std::size_t sum = 0;
  double t = seconds([&] {
    for (const Rect& r : queries) {
      // Each query tests every box: with the defaults that is 20,000 × 10,000 = 200 million
      // overlap tests, and each true test adds 1.
      for (const Item& item : items) sum += veltrin::strictly_overlaps(r, item.box);
    }
  });
  report("brute force find", q, t, sum);

  for (auto [name, plane] : {std::pair{"static", &static_plane}, {"dynamic", &dynamic_plane}}) {
    sum = 0;
    t = seconds([&] {
      // The sizes of the find results are summed into a checksum, so the results are used.
      for (const Rect& r : queries) sum += plane->find(r).size();
    });
    std::string label = std::string(name) + " find";
    report(label.c_str(), q, t, sum);
  }

  sum = 0;
  // Each query stops at its first overlapping item with idx % 8 == 3 (idx 3, 11, 19…), so sum
  // counts the queries that have such a hit.
  t = seconds([&] {
    for (const Rect& r : queries) {
      for (const Item& item : items) {
        if (veltrin::strictly_overlaps(r, item.box) && rare(item)) {
          ++sum;
          break;
        }
      }
    }
  });
  report("brute force any (1 in 8)", q, t, sum);

  for (auto [name, plane] : {std::pair{"static", &static_plane}, {"dynamic", &dynamic_plane}}) {
    sum = 0;
    t = seconds([&] {
      // The same predicate is handed to the plane, and its result is added per query just as the
      // brute-force loop adds one per hit.
      for (const Rect& r : queries) sum += plane->any_with_indices(r, rare);
    });
    std::string label = std::string(name) + " any_with_indices (1 in 8)";
    report(label.c_str(), q, t, sum);
  }
  return 0;
}
