/*
 * Checks that font ids count up from 1, and that a repeated key reuses its id only when caching is
 * on.
 */
#include "core/interp/resource_manager.hpp"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

TEST(PDFResourceManager, HandsOutIdsAndReusesThemWhenCaching) {
  auto cached = PDFResourceManager::with_caching(true);
  EXPECT_EQ(cached.get_font(std::nullopt), 1u);
  EXPECT_EQ(cached.get_font(std::nullopt), 2u);
  // Key 7 gets 3 after the two keyless requests, so keyed and keyless requests draw from one
  // counter.
  EXPECT_EQ(cached.get_font(7), 3u);
  EXPECT_EQ(cached.get_font(7), 3u);
  EXPECT_EQ(cached.get_font(8), 4u);
  EXPECT_EQ(cached.get_font(std::nullopt), 5u);

  auto uncached = PDFResourceManager::with_caching(false);
  EXPECT_EQ(uncached.get_font(7), 1u);
  EXPECT_EQ(uncached.get_font(7), 2u);
}

}  // namespace
}  // namespace veltrin
