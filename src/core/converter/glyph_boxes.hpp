// The page-space boxes of the glyphs of one text-showing operation. A glyph's box runs from
// (0, y0) to (adv, y1) in text space, with y0 and y1 fixed for the operation and the advance
// per glyph, and is mapped by the character matrix, whose linear part is the operation's and
// whose translation is the glyph's. The terms that depend on neither are taken once; the corners,
// their order and the rounding are those of apply_matrix_rect, which gives the same bits.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/utils/geometry.hpp"
#include "core/utils/minmax.hpp"

namespace veltrin {

class GlyphBoxes {
 public:
  GlyphBoxes(const Matrix& m, double y0, double y1)
      : a_(m.a),
        b_(m.b),
        cy0_(m.c * y0),
        cy1_(m.c * y1),
        dy0_(m.d * y0),
        dy1_(m.d * y1),
        lx0_(std::fma(m.a, 0.0, cy0_)),
        lx1_(std::fma(m.a, 0.0, cy1_)),
        ly0_(std::fma(m.b, 0.0, dy0_)),
        ly1_(std::fma(m.b, 0.0, dy1_)) {}

  // The box of a glyph of advance `adv` whose character matrix translates by (e, f).
  Rect placed(double adv, double e, double f) {
    // Consecutive glyphs often share their advance (a repeated letter, a monospaced font).
    if (!has_adv_ || std::bit_cast<std::uint64_t>(adv) != std::bit_cast<std::uint64_t>(adv_)) {
      lx2_ = std::fma(a_, adv, cy0_);
      lx3_ = std::fma(a_, adv, cy1_);
      ly2_ = std::fma(b_, adv, dy0_);
      ly3_ = std::fma(b_, adv, dy1_);
      adv_ = adv;
      has_adv_ = true;
    }
    // Corners (0, y0), (0, y1), (adv, y0), (adv, y1), in that order.
    const double xs[4] = {e + lx0_, e + lx1_, e + lx2_, e + lx3_};
    const double ys[4] = {f + ly0_, f + ly1_, f + ly2_, f + ly3_};
    Rect out{xs[0], ys[0], xs[0], ys[0]};
    for (int i = 1; i < 4; ++i) {
      out.x0 = min_ignoring_nan(out.x0, xs[i]);
      out.y0 = min_ignoring_nan(out.y0, ys[i]);
      out.x1 = max_ignoring_nan(out.x1, xs[i]);
      out.y1 = max_ignoring_nan(out.y1, ys[i]);
    }
    return out;
  }

 private:
  double a_, b_, cy0_, cy1_, dy0_, dy1_;
  double lx0_, lx1_, ly0_, ly1_;  // the corners at x = 0
  double lx2_ = 0.0, lx3_ = 0.0, ly2_ = 0.0, ly3_ = 0.0;  // those at x = adv_
  double adv_ = 0.0;
  bool has_adv_ = false;
};

}  // namespace veltrin
