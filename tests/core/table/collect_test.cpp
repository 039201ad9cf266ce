// Collection of characters and edges from a page's arena records: conversion to the top-left
// frame with media-box offsets, the page-box crop and its 1e-6 equality test, each record kind,
// and the order of records inside nested figures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/layout/arena.hpp"
#include "core/layout/arena_records.hpp"
#include "core/layout/table/collect.hpp"
#include "core/layout/table/edges.hpp"

namespace veltrin::table {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr auto kH = Orientation::Horizontal;
constexpr auto kV = Orientation::Vertical;
// kLetter and kLetterBox hold the same numbers, so using both as media box and page box means no
// crop.
constexpr Rect kLetter{0, 0, 612, 792};
constexpr BBox kLetterBox{0, 0, 612, 792};

// The page box is the crop in the top-left frame; initial_doctop is added to each top to give
// doctop.
PageGeometry geometry(Rect mediabox, BBox page_bbox, double initial_doctop = 0.0) {
  return {page_bbox, mediabox, initial_doctop, false};
}

class CollectTest : public ::testing::Test {
 protected:
  CollectTest() { arena_.reset(); }

  // Text and a fixed font name are interned through ctx_; bbox is in page space with y growing
  // upward, as the expected tops below show.
  ArenaChar char_record(std::string_view text, Rect bbox, double size = 10.0,
                        bool upright = true) {
    ArenaChar c;
    c.bbox = bbox;
    c.text = ctx_.intern(text);
    c.fontname = ctx_.intern("F1");
    c.size = size;
    c.upright = upright;
    return c;
  }
  static ArenaLine line_record(Point p0, Point p1) {
    ArenaLine line;
    line.p0 = p0;
    line.p1 = p1;
    return line;
  }
  static ArenaRect rect_record(Rect corners) {
    ArenaRect rect;
    rect.bbox = corners;
    return rect;
  }
  ArenaCurve curve_record(std::initializer_list<Point> pts) {
    ArenaCurve curve;
    curve.pts = BumpList<Point>(ctx_.bump(), std::span<const Point>(pts.begin(), pts.size()));
    return curve;
  }
  ArenaPage page() { return ArenaPage(ctx_.bump(), 1, {0, 0, 612, 792}, 0.0); }
  // One record on an otherwise empty page.
  template <typename Record>
  TableObjects collect_one(Record record, const PageGeometry& geom) {
    ArenaPage p = page();
    p.add(std::move(record));
    return collect_table_objects_from_arena(p, geom);
  }

  PageArena arena_;
  // Declared after arena_, so it is built from an already constructed arena; the constructor's
  // reset runs only after both members exist.
  ArenaContext ctx_ = arena_.context();
};

// Expected character with width and height derived from the box, the way collection derives them.
CharObj char_obj(StrKey text, double x0, double x1, double top, double bottom, double doctop,
                 double size, bool upright) {
  return {text, x0, x1, top, bottom, doctop, x1 - x0, bottom - top, size, upright};
}

// Expected edge; width and height likewise follow from the box.
EdgeObj edge(double x0, double x1, double top, double bottom, Orientation o,
             std::string_view type) {
  return {x0, x1, top, bottom, x1 - x0, bottom - top, o, type};
}

TEST_F(CollectTest, CharacterWithoutCrop) {
  const ArenaChar r = char_record("x", {10, 700, 20, 712}, 12.0, false);
  // Page y 700 to 712 under a height of 792 gives top 80 and bottom 92, and doctop 1000 + 80;
  // upright false is carried through.
  const TableObjects got = collect_one(r, geometry(kLetter, kLetterBox, 1000.0));
  EXPECT_EQ(got.chars,
            std::vector<CharObj>{char_obj(r.text, 10, 20, 80, 92, 1080, 12.0, false)});
  EXPECT_TRUE(got.edges.empty());
}

TEST_F(CollectTest, MediaBoxOffsets) {
  const Rect mediabox{50, 100, 662, 892};
  const PageGeometry geom = geometry(mediabox, {50, 100, 662, 892});
  // The offsets are the media box's x0 and y0, and the height is its y1 minus y0, 892 - 100.
  EXPECT_EQ(mb_offsets(geom), (std::pair{50.0, 100.0}));
  EXPECT_EQ(page_height(geom), 792.0);

  ArenaPage p = page();
  const ArenaChar c = char_record("a", {10, 700, 20, 712});
  p.add(c);
  p.add(line_record({0, 0}, {10, 0}));
  // The character moves to x 60..70 and top 100 + (792 - 712) = 180; doctop equals top as
  // initial_doctop is 0.
  const TableObjects got = collect_table_objects_from_arena(p, geom);
  // x moves by ox; a page y of 0 lies at top 100 + (792 - 0).
  EXPECT_EQ(got.chars, std::vector<CharObj>{char_obj(c.text, 60, 70, 180, 192, 180, 10, true)});
  EXPECT_EQ(got.edges, std::vector<EdgeObj>{edge(50, 60, 892, 892, kH, kLineEdge)});
}

TEST_F(CollectTest, ConversionOrderIsFixed) {
  // h = 2.69 - 0.13 first, then 0.13 + (h - 0.76): 1.9300000000000002, where 2.69 - 0.76
  // and (0.13 + h) - 0.76 both give 1.93.
  const PageGeometry geom = geometry({0, 0.13, 612, 2.69}, {0, 0.13, 612, 2.69});
  EXPECT_EQ(to_top_left_bbox(1, 0.76, 2, 0.76, geom),
            (BBox{1, 1.9300000000000002, 2, 1.9300000000000002}));
  EXPECT_EQ(to_top_left_point({3, 0.76}, geom), (Point{3, 1.9300000000000002}));
  // Without offsets, y 2 to 4 on a 792-high page turns into top 788 and bottom 790.
  EXPECT_EQ(to_top_left_bbox(1, 2, 3, 4, geometry(kLetter, kLetterBox)),
            (BBox{1, 788, 3, 790}));
}

// Every number must differ by less than 1e-6: 5e-7 either way counts as equal, exactly 1e-6 does
// not, and a NaN never does; both argument orders are checked.
TEST(RectsEqualTest, StrictOneMillionth) {
  struct Case {
    std::array<double, 4> a;
    bool equal;
  };
  const std::array<double, 4> media = {0, 0, 612, 792};
  const Case cases[] = {
      {{0, 0, 612, 792}, true},
      {{5e-7, 5e-7, 612 + 5e-7, 792 + 5e-7}, true},
      {{-5e-7, -5e-7, 612 - 5e-7, 792 - 5e-7}, true},
      {{1e-6, 0, 612, 792}, false},
      {{0, -1e-6, 612, 792}, false},
      {{0, 0, 613, 792}, false},
      {{kNaN, 0, 612, 792}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rects_equal(c.a, media), c.equal) << c.a[0] << " " << c.a[1];
    EXPECT_EQ(rects_equal(media, c.a), c.equal) << c.a[0] << " " << c.a[1];
  }
}

TEST_F(CollectTest, CropStartsAtOneMillionth) {
  // A zero-length line survives exactly when nothing is clipped; a character sticking out to
  // the left shows where the crop cuts.
  struct Case {
    const char* name;
    BBox page_bbox;
    bool clipped;
  };
  const Case cases[] = {
      {"equal", kLetterBox, false},
      {"5e-7 off in every number", {5e-7, 5e-7, 612 + 5e-7, 792 + 5e-7}, false},
      {"x0 0 against 5e-7", {5e-7, 0, 612, 792}, false},
      {"x0 0 against 1e-6", {1e-6, 0, 612, 792}, true},
      {"top 0 against -1e-6", {0, -1e-6, 612, 792}, true},
      {"NaN", {kNaN, 0, 612, 792}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArenaPage p = page();
    p.add(line_record({100, 100}, {100, 100}));
    p.add(char_record("c", {-5, 700, 5, 712}));
    const TableObjects got = collect_table_objects_from_arena(p, geometry(kLetter, c.page_bbox));
    EXPECT_EQ(got.edges.size(), c.clipped ? 0u : 1u);
    ASSERT_EQ(got.chars.size(), 1u);
    // A NaN crop side is ignored by the overlap, which keeps the character's own side.
    const bool cut_left = c.clipped && !std::isnan(c.page_bbox.x0);
    // For x0 1e-6 the kept part runs from 1e-6 to 5, so its width is 5 - 1e-6.
    EXPECT_EQ(got.chars[0].x0, cut_left ? c.page_bbox.x0 : -5.0);
    EXPECT_EQ(got.chars[0].width, cut_left ? 5.0 - c.page_bbox.x0 : 10.0);
  }
}

TEST_F(CollectTest, CharactersAreCutToThePageBox) {
  ArenaPage p = page();
  const ArenaChar half = char_record("h", {290, 700, 310, 712});
  const ArenaChar inside = char_record("i", {100, 600, 110, 610});
  p.add(half);
  p.add(char_record("o", {400, 700, 410, 712}));  // right of the page box: dropped
  p.add(inside);
  // Page box top 85 cuts the half character's top 80 and its right side 300 cuts x1 310; the
  // inside character, top 792 - 610 = 182, is left whole with doctop 1182.
  const TableObjects got =
      collect_table_objects_from_arena(p, geometry(kLetter, {0, 85, 300, 400}, 1000.0));
  // The half-visible character keeps the visible part (x to 300, top from 85), and its doctop
  // is taken after the cut.
  EXPECT_EQ(got.chars, (std::vector<CharObj>{
                           char_obj(half.text, 290, 300, 85, 92, 1085, 10, true),
                           char_obj(inside.text, 100, 110, 182, 192, 1182, 10, true),
                       }));
}

TEST_F(CollectTest, LinesWithoutCrop) {
  ArenaPage p = page();
  p.add(line_record({100, 100}, {100, 100}));  // a point: a horizontal edge of no length
  p.add(line_record({0, 0}, {10, 10}));        // slanted: counts as vertical
  p.add(line_record({10, 10}, {0, 0}));        // the same, given backwards
  p.add(line_record({50, 100}, {0, 100}));
  p.add(line_record({5, 50}, {5, 0}));
  p.add(line_record({0, 100}, {10, 100 + 0x1p-40}));  // nearly flat is not horizontal
  // Each line becomes one edge in record order, its box spanning the endpoints' least and greatest
  // values; an edge is horizontal only when both y values are exactly equal, so the point is
  // horizontal and every other line here, slanted ones included, is vertical.
  const TableObjects got = collect_table_objects_from_arena(p, geometry(kLetter, kLetterBox));
  EXPECT_EQ(got.edges, (std::vector<EdgeObj>{
                           edge(100, 100, 692, 692, kH, kLineEdge),
                           edge(0, 10, 782, 792, kV, kLineEdge),
                           edge(0, 10, 782, 792, kV, kLineEdge),
                           edge(0, 50, 692, 692, kH, kLineEdge),
                           edge(5, 5, 742, 792, kV, kLineEdge),
                           edge(0, 10, 692 - 0x1p-40, 692, kV, kLineEdge),
                       }));
  EXPECT_TRUE(got.chars.empty());
}

TEST_F(CollectTest, LinesWithCrop) {
  ArenaPage p = page();
  p.add(line_record({100, 700}, {100, 700}));  // a point inside the page box: dropped
  p.add(line_record({250, 700}, {350, 700}));  // cut at x 300
  p.add(line_record({500, 700}, {550, 700}));  // outside: dropped
  p.add(line_record({300, 700}, {300, 750}));  // along the page box's side: kept
  const TableObjects got =
      collect_table_objects_from_arena(p, geometry(kLetter, {0, 0, 300, 400}));
  // Page y 700 lies at top 92, inside the box's 0..400; the edge along x 300 runs from top 792 -
  // 750 = 42 to 92 and is kept though it only touches the box's side.
  EXPECT_EQ(got.edges, (std::vector<EdgeObj>{
                           edge(250, 300, 92, 92, kH, kLineEdge),
                           edge(300, 300, 42, 92, kV, kLineEdge),
                       }));
}

TEST_F(CollectTest, RectanglesNormaliseTheirCorners) {
  // Page corners (10, 20) and (30, 60) give top 792 - 60 = 732 and bottom 772; the first side
  // rect_to_edges yields is the top one.
  const std::vector<EdgeObj> expected = rect_to_edges({10, 732, 30, 772});
  EXPECT_EQ(expected[0], edge(10, 30, 732, 732, kH, kRectEdge));
  // Corners given in any of these orders give the same four edges as the box built from the least
  // and greatest corner values.
  for (Rect corners : {Rect{10, 20, 30, 60}, Rect{30, 60, 10, 20}, Rect{30, 20, 10, 60}}) {
    const TableObjects got = collect_one(rect_record(corners), geometry(kLetter, kLetterBox));
    EXPECT_EQ(got.edges, expected) << corners.x0 << "," << corners.y0;
  }

  // With a crop each side is clipped on its own: the right side at x 30 lies outside.
  const TableObjects cut =
      collect_one(rect_record({10, 20, 30, 60}), geometry(kLetter, {0, 0, 20, 800}));
  EXPECT_EQ(cut.edges, (std::vector<EdgeObj>{
                           edge(10, 20, 732, 732, kH, kRectEdge),
                           edge(10, 20, 772, 772, kH, kRectEdge),
                           edge(10, 10, 732, 772, kV, kRectEdge),
                       }));
}

TEST_F(CollectTest, CurvesBecomeOneEdgePerSegment) {
  // The media box x0 of 50 shifts every x; each consecutive pair of points is one segment, so four
  // points give three edges.
  const TableObjects got = collect_one(curve_record({{0, 0}, {0, 10}, {5, 10}, {8, 14}}),
                                       geometry({50, 0, 662, 792}, {50, 0, 662, 792}));
  EXPECT_EQ(got.edges.size(), 3u);
  EXPECT_EQ(got.edges[0], edge(50, 50, 782, 792, kV, kCurveEdge));
  EXPECT_EQ(got.edges[1], edge(50, 55, 782, 782, kH, kCurveEdge));
  // The slanted segment from (5, 10) to (8, 14) has no orientation, unlike a slanted line, which
  // counts as vertical.
  EXPECT_EQ(got.edges[2].orientation, std::nullopt);

  // A crop at x 3 keeps the vertical segment at x 0 whole and cuts the horizontal one to 0..3.
  const TableObjects cut =
      collect_one(curve_record({{0, 0}, {0, 10}, {5, 10}}), geometry(kLetter, {0, 0, 3, 800}));
  EXPECT_EQ(cut.edges, (std::vector<EdgeObj>{edge(0, 0, 782, 792, kV, kCurveEdge),
                                             edge(0, 3, 782, 782, kH, kCurveEdge)}));
}

TEST_F(CollectTest, FiguresAreVisitedInPlaceAndImagesIgnored) {
  ArenaPage p = page();
  const ArenaChar a = char_record("a", {0, 0, 1, 1});
  const ArenaChar b = char_record("b", {1, 0, 2, 1});
  const ArenaChar c = char_record("c", {2, 0, 3, 1});
  const ArenaChar d = char_record("d", {3, 0, 4, 1});
  p.add(a);
  ArenaImage image;
  image.bbox = {0, 0, 100, 100};
  p.add(std::move(image));
  // Figure records are already in page space: the figure's matrix is not applied again.
  ArenaFigure inner{ctx_.intern("Inner"), {0, 0, 10, 10}, {2, 0, 0, 2, 7, 7},
                    BumpList<ArenaItem>(ctx_.bump())};
  inner.items.push_back(b);
  inner.items.push_back(line_record({0, 10}, {20, 10}));
  ArenaFigure outer{ctx_.intern("Outer"), {0, 0, 100, 50}, {1, 0, 0, 1, 10, 20},
                    BumpList<ArenaItem>(ctx_.bump())};
  outer.items.push_back(line_record({0, 5}, {20, 5}));
  outer.items.push_back(std::move(inner));
  outer.items.push_back(c);
  p.add(std::move(outer));
  p.add(d);

  // Records come out in the order met when each figure's items are visited where the figure
  // stands: a, then b from the inner figure, then c, then d, with nothing from the image; the
  // outer figure's line at y 5 (top 787) comes before the inner figure's at y 10 (top 782).
  const TableObjects got = collect_table_objects_from_arena(p, geometry(kLetter, kLetterBox));
  ASSERT_EQ(got.chars.size(), 4u);
  EXPECT_EQ(got.chars[0].text, a.text);
  EXPECT_EQ(got.chars[1].text, b.text);
  // b keeps x0 1, so neither figure's matrix moved it.
  EXPECT_EQ(got.chars[1].x0, 1.0);
  EXPECT_EQ(got.chars[2].text, c.text);
  EXPECT_EQ(got.chars[3].text, d.text);
  EXPECT_EQ(got.edges, (std::vector<EdgeObj>{edge(0, 20, 787, 787, kH, kLineEdge),
                                             edge(0, 20, 782, 782, kH, kLineEdge)}));
}

TEST_F(CollectTest, DeeplyNestedFiguresDoNotRecurse) {
  // Far deeper than any interpreter would nest forms; the walk keeps its own stack.
  constexpr int kDepth = 200'000;
  BumpList<ArenaItem> items(ctx_.bump());
  const ArenaChar inner = char_record("in", {0, 0, 1, 1});
  items.push_back(inner);
  for (int i = 0; i < kDepth; ++i) {
    BumpList<ArenaItem> outer(ctx_.bump());
    // Each pass wraps the list built so far in one figure with empty name, box and matrix, so the
    // page ends up holding one figure nested kDepth deep.
    outer.push_back(ArenaFigure{StrKey{}, {}, {}, std::move(items)});
    items = std::move(outer);
  }
  ArenaPage p = page();
  // items holds only the outermost figure, moved onto the page.
  for (ArenaItem& item : items) p.add(std::move(item));
  const ArenaChar after = char_record("out", {0, 0, 1, 1});
  p.add(after);
  const TableObjects got = collect_table_objects_from_arena(p, geometry(kLetter, kLetterBox));
  ASSERT_EQ(got.chars.size(), 2u);
  EXPECT_EQ(got.chars[0].text, inner.text);
  EXPECT_EQ(got.chars[1].text, after.text);
}

TEST(ClipEdgeTest, KeepsTypeAndOrientation) {
  const BBox crop{0, 0, 10, 10};
  // EdgeObj fields here run x0, x1, top, bottom, width, height, orientation, type.
  const EdgeObj tall{5, 5, -10, 20, 0, 30, kV, kCurveEdge};
  // Clipping the tall edge to top 0..10 recomputes its height as 10 while width stays 0.
  EXPECT_EQ(clip_edge_to_bbox(tall, crop), (EdgeObj{5, 5, 0, 10, 0, 10, kV, kCurveEdge}));
  const EdgeObj slanted{-5, 5, -5, 5, 10, 10, std::nullopt, kCurveEdge};
  // The slanted edge's box is clipped as a box, to 0..5 on both axes, and its missing orientation
  // stays missing.
  EXPECT_EQ(clip_edge_to_bbox(slanted, crop),
            (EdgeObj{0, 5, 0, 5, 5, 5, std::nullopt, kCurveEdge}));
  // An edge wholly right of the crop, and a zero-size edge on the crop's corner, both give no
  // edge.
  EXPECT_EQ(clip_edge_to_bbox({20, 30, 5, 5, 10, 0, kH, kLineEdge}, crop), std::nullopt);
  EXPECT_EQ(clip_edge_to_bbox({10, 10, 10, 10, 0, 0, kH, kLineEdge}, crop), std::nullopt);
}

}  // namespace
}  // namespace veltrin::table
