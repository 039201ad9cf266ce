// Arena records into layout items: every kind, resolution of keys and colours, nesting and
// order of figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layout/arena.hpp"
#include "core/layout/arena_records.hpp"
#include "core/layout/materialize.hpp"
#include "core/layout/types.hpp"

namespace veltrin {
namespace {

// A fixture holding a page arena and its context. The helpers intern colours and strings, build
// lists through the context, and unpack materialized items.
class MaterializeTest : public ::testing::Test {
 protected:
  // The arena is reset before each test body runs.
  MaterializeTest() { arena_.reset(); }

  // Interns the components and returns their id; materializing resolves the id back to
  // ColorComponents, as the nested-figure test checks.
  ColorId color(std::vector<double> components) { return ctx_.intern_color(components); }
  StrKey key(std::string_view text) { return ctx_.intern(text); }
  // Builds a BumpList of points on the context's bump allocator, the list type that path records
  // hold.
  BumpList<Point> points(std::initializer_list<Point> pts) {
    return BumpList<Point>(ctx_.bump(), std::span<const Point>(pts.begin(), pts.size()));
  }

  // The EXPECT comes first, so a wrong alternative shows as a test failure before std::get throws
  // std::bad_variant_access.
  template <typename Item>
  const Item& as(const LTItem& item) {
    EXPECT_TRUE(std::holds_alternative<Item>(item));
    return std::get<Item>(item);
  }
  const LTFigure& figure(const LTItem& item) { return *as<Owned<LTFigure>>(item); }
  // Records with lists are move-only, like the layout device's.
  LTItem materialize(ArenaItem record) { return materialize_item(record, ctx_); }

  // Declared before ctx_: members are initialised in declaration order, and ctx_ is made from
  // arena_.
  PageArena arena_;
  ArenaContext ctx_ = arena_.context();
};

// A page with no records materializes to the same LTPage as one built directly, with no items and
// no groups.
TEST_F(MaterializeTest, PageWithoutRecordsKeepsItsBox) {
  const ArenaPage page(ctx_.bump(), 4, {0, 0, 612, 792}, 0.0);
  const LTPage lt = page.materialize(ctx_);
  EXPECT_EQ(lt, LTPage(4, {0, 0, 612, 792}, 0.0));
  EXPECT_TRUE(lt.container.items.empty());
  EXPECT_FALSE(lt.groups().has_value());
}

TEST_F(MaterializeTest, CharacterFieldsAndAlwaysPresentColours) {
  ArenaChar r;
  r.bbox = {10, 20, 5, 25};  // kept as written, not normalised
  r.text = key("fi");
  r.fontname = key("Times-Roman");
  r.size = 11.5;
  r.upright = false;
  r.adv = 3.25;
  r.matrix = {0, 1, -1, 0, 7, 8};
  r.mcid = 12;
  r.tag = key("P");
  // An empty component list still gets a colour id; it comes back as an empty ColorComponents, not
  // as an absent value.
  r.ncolor = color({});
  r.scolor = color({0.1, 0.2, 0.3});
  const LTItem item = materialize_item(r, ctx_);
  LTChar want = LTChar::with_colors_matrix({10, 20, 5, 25}, "fi", "Times-Roman", 11.5, false, 3.25,
                                           {0, 1, -1, 0, 7, 8}, 12, "P", ColorComponents{},
                                           ColorComponents{0.1, 0.2, 0.3});
  // No colour-space names were written: both stay absent, the colours are still present.
  EXPECT_EQ(as<LTChar>(item), want);
  EXPECT_FALSE(as<LTChar>(item).ncs.has_value());

  // The same record materialized again, now with colour-space names set and its marked content
  // cleared; want is edited in step.
  r.ncs_name = key("DeviceGray");
  r.scs_name = key("DeviceRGB");
  r.tag.reset();
  r.mcid.reset();
  want.set_ncs("DeviceGray");
  want.set_scs("DeviceRGB");
  want.tag.reset();
  want.mcid.reset();
  EXPECT_EQ(as<LTChar>(materialize_item(r, ctx_)), want);
}

TEST_F(MaterializeTest, PathsPickTheirConstructorAndKeepMarkedContent) {
  const ColorId red = color({1, 0, 0});
  const ColorId none = color({});

  ArenaLine plain;
  plain.linewidth = 2;
  plain.p0 = {5, 1};
  plain.p1 = {2, 7};
  plain.stroke = true;
  plain.stroking_color = red;
  plain.non_stroking_color = none;
  plain.mcid = 3;
  plain.tag = key("Artifact");
  LTLine want_plain(2, {5, 1}, {2, 7}, true, false, false, ColorComponents{1, 0, 0},
                    ColorComponents{});
  want_plain.set_marked_content(3, "Artifact");
  EXPECT_EQ(as<LTLine>(materialize(std::move(plain))), want_plain);

  // No linewidth, stroke or marked content is set. The checks expect the path and dashing to be
  // carried into the curve, and mcid and tag to stay absent.
  ArenaLine dashed;
  dashed.p0 = {0, 0};
  dashed.p1 = {4, 0};
  dashed.stroking_color = red;
  dashed.non_stroking_color = red;
  BumpList<ArenaPathSegment> path(ctx_.bump());
  path.push_back({'m', points({{0, 0}})});
  path.push_back({'l', points({{4, 0}})});
  dashed.original_path = std::move(path);
  const double dash[] = {3, 1};
  dashed.dashing_style = ArenaDashing{BumpList<double>(ctx_.bump(), dash), 0.5};
  const LTItem dashed_item = materialize(std::move(dashed));
  const LTLine& got_dashed = as<LTLine>(dashed_item);
  EXPECT_EQ(got_dashed.curve.original_path,
            (OriginalPath{{'m', {{0, 0}}}, {'l', {{4, 0}}}}));
  EXPECT_EQ(got_dashed.curve.dashing_style, (DashingStyle{{3, 1}, 0.5}));
  EXPECT_FALSE(got_dashed.curve.mcid.has_value());
  EXPECT_FALSE(got_dashed.curve.tag.has_value());

  // Corners in path order; the box normalised.
  ArenaRect rect;
  rect.bbox = {10, 20, 0, 5};
  rect.fill = true;
  rect.evenodd = true;
  rect.stroking_color = none;
  rect.non_stroking_color = red;
  const double rect_dash[] = {2};
  rect.dashing_style = ArenaDashing{BumpList<double>(ctx_.bump(), rect_dash), 0};
  const LTItem rect_item = materialize(std::move(rect));
  const LTRect& got_rect = as<LTRect>(rect_item);
  // For the written box {10, 20, 0, 5}, the corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1) of
  // the box as written, while bbox() gives the sorted {0, 5, 10, 20}.
  EXPECT_EQ(got_rect.curve.pts, (std::vector<Point>{{10, 20}, {0, 20}, {0, 5}, {10, 5}}));
  EXPECT_EQ(got_rect.bbox(), (Rect{0, 5, 10, 20}));
  EXPECT_TRUE(got_rect.curve.fill && got_rect.curve.evenodd && !got_rect.curve.stroke);
  EXPECT_FALSE(got_rect.curve.original_path.has_value());
  EXPECT_EQ(got_rect.curve.dashing_style, (DashingStyle{{2}, 0}));

  // A record with a tag but no mcid, so the expected curve gets std::nullopt alongside the tag.
  ArenaCurve curve;
  curve.linewidth = 0.5;
  curve.pts = points({{1, 2}, {3, -1}, {2, 5}});
  curve.stroking_color = red;
  curve.non_stroking_color = red;
  curve.tag = key("Figure");
  LTCurve want_curve(0.5, {{1, 2}, {3, -1}, {2, 5}}, false, false, false,
                     ColorComponents{1, 0, 0}, ColorComponents{1, 0, 0});
  want_curve.set_marked_content(std::nullopt, "Figure");
  EXPECT_EQ(as<LTCurve>(materialize(std::move(curve))), want_curve);
}

// Unlike the rectangle, the image box {10, 20, 0, 5} is expected back as written. The missing
// second source size stays absent, and the colour spaces keep their push order.
TEST_F(MaterializeTest, ImageKeepsItsBoxAndColourSpacesInOrder) {
  ArenaImage r;
  r.name = key("Im7");
  r.bbox = {10, 20, 0, 5};
  r.srcsize = {640, std::nullopt};
  r.imagemask = true;
  r.bits = 1;
  r.colorspace = BumpList<StrKey>(ctx_.bump());
  r.colorspace.push_back(key("ICCBased"));
  r.colorspace.push_back(key("DeviceRGB"));
  const LTItem item = materialize(std::move(r));
  EXPECT_EQ(as<LTImage>(item), LTImage("Im7", {10, 20, 0, 5}, {640, std::nullopt}, true, 1,
                                       {"ICCBased", "DeviceRGB"}));
}

// The tree as text: characters by their text, figures as name(items), in item order.
std::string outline(const LTLayoutContainer& container) {
  // Items are separated by single spaces. Any kind other than a character or a figure prints ?, so
  // an unexpected item shows up in the string.
  std::string out;
  for (const LTItem& item : container) {
    if (!out.empty()) out += ' ';
    if (const auto* ch = std::get_if<LTChar>(&item)) {
      out += ch->text;
    } else if (const auto* fig = std::get_if<Owned<LTFigure>>(&item)) {
      out += (*fig)->name + "(" + outline((*fig)->container) + ")";
    } else {
      out += "?";
    }
  }
  return out;
}

TEST_F(MaterializeTest, NestedFiguresStayAtTheirRecordsPlace) {
  const ColorId black = color({0});
  ArenaPage page(ctx_.bump(), 1, {0, 0, 100, 100}, 0.0);
  // Every character record shares a unit box, font F and black colours; only the text differs.
  auto char_record = [&](std::string_view text) {
    ArenaChar c;
    c.bbox = {0, 0, 1, 1};
    c.text = key(text);
    c.fontname = key("F");
    c.ncolor = black;
    c.scolor = black;
    return c;
  };
  page.add(char_record("a"));
  // The matrix {2, 0, 0, 2, 0, 0} doubles the box: {0, 0, 10, 10} comes out as {0, 0, 20, 20}.
  ArenaFigure inner{key("Inner"), {0, 0, 10, 10}, {2, 0, 0, 2, 0, 0},
                    BumpList<ArenaItem>(ctx_.bump())};
  inner.items.push_back(char_record("c"));
  // The matrix {1, 0, 0, 1, 10, 20} shifts the box by (10, 20): {0, 0, 100, 50} comes out as {10,
  // 20, 110, 70}.
  ArenaFigure outer{key("Outer"), {0, 0, 100, 50}, {1, 0, 0, 1, 10, 20},
                    BumpList<ArenaItem>(ctx_.bump())};
  outer.items.push_back(char_record("b"));
  // inner is added after b, so it is second among the outer figure's items, as the outline and
  // items[1] expect.
  outer.items.push_back(std::move(inner));
  ArenaChar outside = char_record("d");
  outside.bbox = {500, 500, 501, 501};  // outside the form's rectangle: stays in the figure
  outer.items.push_back(outside);
  page.add(std::move(outer));
  page.add(char_record("e"));

  const LTPage lt = page.materialize(ctx_);
  EXPECT_EQ(outline(lt.container), "a Outer(b Inner(c) d) e");
  // items[0] is a and items[1] is the outer figure.
  const LTFigure& got_outer = figure(lt.container.items[1]);
  EXPECT_EQ(got_outer.bbox(), (Rect{10, 20, 110, 70}));
  EXPECT_EQ(got_outer.matrix, (Matrix{1, 0, 0, 1, 10, 20}));
  const LTFigure& got_inner = figure(got_outer.container.items[1]);
  EXPECT_EQ(got_inner.bbox(), (Rect{0, 0, 20, 20}));
  // The black colour id comes back as the component list {0}.
  EXPECT_EQ(as<LTChar>(got_inner.container.items[0]).non_stroking_color, ColorComponents{0});

  // Read through the whole arena instead of the context: the same page.
  EXPECT_EQ(page.materialize(arena_), lt);
}

TEST_F(MaterializeTest, TheResultOutlivesTheArenasReset) {
  ArenaPage page(ctx_.bump(), 2, {0, 0, 10, 10}, 90.0);
  ArenaImage image;
  image.name = key("Im1");
  image.colorspace = BumpList<StrKey>(ctx_.bump());
  image.colorspace.push_back(key("DeviceGray"));
  page.add(std::move(image));
  const LTPage lt = page.materialize(ctx_);
  // The checks after the reset and the fresh interning expect lt's name and colour spaces to be
  // unaffected. So the page must hold its own strings rather than refer into the arena.
  arena_.reset();
  for (int i = 0; i < 100; ++i) ctx_.intern("overwrite " + std::to_string(i));
  EXPECT_EQ(lt.rotate, 90.0);
  EXPECT_EQ(as<LTImage>(lt.container.items[0]).name, "Im1");
  EXPECT_EQ(as<LTImage>(lt.container.items[0]).colorspace, std::vector<std::string>{"DeviceGray"});
}

}  // namespace
}  // namespace veltrin
