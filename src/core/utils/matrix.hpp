// Six-number affine matrices in the row-vector convention of PDF. The fused multiply-adds are
// part of the results: every caller gets the same bits, so layout decisions are reproducible.
#pragma once

#include "core/utils/geometry.hpp"

namespace veltrin {

// m1 applied first, then m0.
Matrix mult_matrix(const Matrix& m1, const Matrix& m0);
// The same linear part; the translation becomes the image of v under m.
Matrix translate_matrix(const Matrix& m, Point v);
Point apply_matrix_pt(const Matrix& m, Point p);
// The bounding box of the four transformed corners; NaN coordinates are ignored where another
// corner has a number.
Rect apply_matrix_rect(const Matrix& m, const Rect& r);

}  // namespace veltrin
