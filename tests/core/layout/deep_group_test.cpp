// Group trees as deep as a page has boxes: built, analysed, numbered, collected, copied, compared
// and destroyed on a thread with a small stack (256 KB), where any walk whose depth followed the
// tree would overflow. Also the value semantics of groups on small trees.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis_support.hpp"
#include "core/layout/analysis/group_order.hpp"
#include "group_support.hpp"

namespace veltrin {
namespace {

using testing::box_element;
using testing::glyph;
using testing::group_element;
using testing::make_box;
using testing::make_params;
using testing::outline_group;

constexpr std::size_t kSmallStack = 256 * 1024;
constexpr std::size_t kHandBuiltBoxes = 200'000;
constexpr std::size_t kPageBoxes = 20'000;

// Runs `body` on a new thread with a 256 KB stack and waits for it.
void on_small_stack(const std::function<void()>& body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kSmallStack), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attr);
}

// Nesting levels below the group, following first children.
std::size_t depth_of(const LTTextGroup& group) {
  std::size_t depth = 0;
  const LTTextGroup* at = &group;
  while (const auto* nested = std::get_if<Owned<LTTextGroup>>(&at->elements.front())) {
    at = nested->get();
    ++depth;
  }
  return depth;
}

// (((((b0) b1) b2) b3) ... bn-1), built by hand: box k at x = 2k, not numbered.
LTTextGroup chain_of(std::size_t n) {
  LTTextGroup group({box_element(make_box({0, 0, 1, 1}))}, false);
  for (std::size_t k = 1; k < n; ++k) {
    const double x = 2.0 * static_cast<double>(k);
    std::vector<TextGroupElement> children;
    children.push_back(group_element(std::move(group)));
    children.push_back(box_element(make_box({x, 0, x + 1, 1})));
    group = LTTextGroup(std::move(children), false);
  }
  return group;
}

TEST(DeepGroupTest, HandBuiltChainOnASmallStack) {
  on_small_stack([] {
    LTTextGroup chain = chain_of(kHandBuiltBoxes);
    EXPECT_EQ(depth_of(chain), kHandBuiltBoxes - 1);  // the innermost group wraps box 0
    LTTextGroup copy = chain;
    EXPECT_TRUE(copy == chain);
    chain.analyze(make_params({.boxes_flow = 0.5}));
    EXPECT_TRUE(copy == chain);  // already in reading order: left to right
    IndexAssigner counter;
    counter.run(copy);
    EXPECT_EQ(counter.index, static_cast<std::int32_t>(kHandBuiltBoxes));
    EXPECT_FALSE(copy == chain);  // indices now differ deep down
    const std::vector<TextBoxType> boxes = copy.collect_textboxes();
    ASSERT_EQ(boxes.size(), kHandBuiltBoxes);
    for (std::size_t i = 0; i < kHandBuiltBoxes; i += 9973) {
      EXPECT_EQ(boxes[i].box_index(), static_cast<std::int32_t>(i));
      EXPECT_EQ(boxes[i].x0(), 2.0 * static_cast<double>(i));
    }
    chain = copy;  // copy assignment drops the old tree
    EXPECT_TRUE(chain == copy);
    chain = chain_of(3);  // move assignment drops the deep one
    EXPECT_EQ(outline_group(chain), "(((-1) -1) -1)");
  });
}

TEST(DeepGroupTest, GroupsAreValues) {
  LTTextGroup inner({box_element(make_box({0, 0, 1, 1}, 0)), box_element(make_box({2, 0, 3, 1}, 1))},
                    true);
  LTTextGroup outer({group_element(inner), box_element(make_box({5, 5, 6, 6}, 2))}, false);
  EXPECT_EQ(outer.component, (LTComponent{0, 0, 6, 6}));
  LTTextGroup copy = outer;
  EXPECT_TRUE(copy == outer);
  EXPECT_EQ(copy.component, outer.component);
  // The copy is deep: changing a nested box of one leaves the other as it was.
  auto& nested = *std::get<Owned<LTTextGroup>>(copy.elements[0]);
  std::get<TextBoxType>(nested.elements[1]).set_box_index(7);
  EXPECT_FALSE(copy == outer);
  EXPECT_EQ(outline_group(outer), "(v(0 1) 2)");
  EXPECT_EQ(outline_group(copy), "(v(0 7) 2)");
  // Groups differing only in a nested flag or box are not equal.
  LTTextGroup flag = outer;
  std::get<Owned<LTTextGroup>>(flag.elements[0])->vertical = false;
  EXPECT_FALSE(flag == outer);
  // A moved-from group is empty and can take a new value.
  LTTextGroup moved = std::move(copy);
  EXPECT_EQ(outline_group(moved), "(v(0 7) 2)");
  copy = outer;
  EXPECT_TRUE(copy == outer);
  copy = copy;  // self-assignment keeps the value
  EXPECT_TRUE(copy == outer);
}

// One glyph per box, 1 x 1, in a row whose gaps widen to the right: the group made last is
// always the closest partner of the next box, so the groups form one chain.
TEST(DeepGroupTest, PageAnalysisOfAChainOnASmallStack) {
  LTPage page(1, {0, 0, 612, 792}, 0);
  double x = 0.0;
  for (std::size_t k = 0; k < kPageBoxes; ++k) {
    page.add(glyph({x, 0, x + 1, 1}));
    x += 4.0 + static_cast<double>(k);
  }
  on_small_stack([&page] {
    page.container.analyze(make_params({.boxes_flow = 0.5}));
    ASSERT_TRUE(page.groups().has_value());
    ASSERT_EQ(page.groups()->size(), 1u);
    EXPECT_EQ(depth_of(page.groups()->front()), kPageBoxes - 2);
    ASSERT_EQ(page.container.items.size(), kPageBoxes);
    for (std::size_t i = 0; i < kPageBoxes; i += 997) {
      const auto& box = std::get<TextBoxType>(page.container.items[i]);
      EXPECT_EQ(box.box_index(), static_cast<std::int32_t>(i));
    }
    LTPage copy = page;
    EXPECT_TRUE(copy == page);
  });
}

}  // namespace
}  // namespace veltrin
