// The layout item model in one include: boxes, items, text lines/boxes/groups, containers.
#pragma once

#include "core/layout/component.hpp"  // IWYU pragma: export
#include "core/layout/container.hpp"  // IWYU pragma: export
#include "core/layout/items.hpp"      // IWYU pragma: export
#include "core/layout/text_types.hpp" // IWYU pragma: export
