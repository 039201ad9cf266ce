// Conversion between core layout items and their Python-side values, and the page object's
// lazily built item list. Nothing here touches Python objects, and no native mutex is held while
// items are converted.
#include <type_traits>
#include <utility>

#include "core/layout/text_types.hpp"
#include "python/layout_items.hpp"

namespace veltrin::python {

namespace {

// A pointer into the page that shares the page's ownership.
template <typename T>
std::shared_ptr<const T> inside(const std::shared_ptr<const void>& owner, const T& value) {
  // The aliasing constructor: the result points at `value` but shares `owner`'s reference count,
  // so whatever `owner` keeps alive stays alive while any such pointer lives; `value` must lie
  // inside that object.
  return std::shared_ptr<const T>(owner, &value);
}

std::optional<PyOriginalPath> path_to_py(const std::optional<OriginalPath>& path) {
  if (!path) return std::nullopt;
  PyOriginalPath out;
  out.reserve(path->size());
  for (const OriginalPathSegment& segment : *path) {
    // The operator goes through unsigned char so that widening it to char32_t never sign-extends a
    // byte above 0x7F.
    out.push_back({static_cast<unsigned char>(segment.op), segment.points});
  }
  return out;
}

// Operator letters are ASCII; a command that Python set outside it has no core form.
std::optional<OriginalPath> path_to_core(const std::optional<PyOriginalPath>& path) {
  if (!path) return std::nullopt;
  OriginalPath out;
  out.reserve(path->size());
  for (const PyPathSegment& segment : *path) {
    // For example a command set to 'l' (0x6C) keeps its letter, while one set to U+00E9 becomes
    // '?'.
    const char op = segment.op < 0x80 ? static_cast<char>(segment.op) : '?';
    out.push_back({op, segment.points});
  }
  return out;
}

// Copies what the three path kinds share out of a curve; lines and rectangles pass in the curve
// they hold. The original path is converted segment by segment.
PyPathCommon path_common(const LTCurve& curve) {
  PyPathCommon out;
  out.bbox = curve.component.bbox();
  out.linewidth = curve.linewidth;
  out.stroke = curve.stroke;
  out.fill = curve.fill;
  out.non_stroking_color = curve.non_stroking_color;
  out.stroking_color = curve.stroking_color;
  out.original_path = path_to_py(curve.original_path);
  out.dashing_style = curve.dashing_style;
  out.mcid = curve.mcid;
  out.tag = curve.tag;
  return out;
}

// The empty box that unions start from.
constexpr LTComponent kEmptyBox = LTComponent::empty_box();

// Only characters and annotations are kept, with the word margin, trackers and box index a
// line or box gets when it is rebuilt from its Python form.
template <typename Line>
Line text_line_to_core(const Line& source) {
  Line line(0.1);
  // Starts from the empty box so that adding elements grows the box from nothing rather than from
  // a default box.
  line.component = kEmptyBox;
  for (const TextLineElement& element : source.elements) line.add_element(element);
  const LTComponent& b = source.component;
  // Set after the elements, so the line ends up with the source's stored box whatever box the
  // added elements spanned.
  line.set_bbox(b.x0, b.y0, b.x1, b.y1);
  return line;
}

template <typename Box>
Box text_box_to_core(const Box& source) {
  Box box;
  box.component = kEmptyBox;
  box.index = -1;
  // Each source line is rebuilt through text_line_to_core before it is added, so lines inside a
  // box are also cut down to their characters and annotations.
  for (const auto& line : source.lines) box.add(text_line_to_core(line));
  return box;
}

// Turns each Python-side value back into a core item, with one overload per alternative of
// PyLTItem; an alternative without an overload makes std::visit fail to compile.
struct ToCore {
  LTItem operator()(const PyLTChar& ch) const { return ch.value; }
  // Only the text survives, because the Python side keeps nothing else of an annotation.
  LTItem operator()(const PyLTAnno& anno) const { return LTAnno(anno.text); }
  LTItem operator()(const PyLTRect& rect) const {
    const PyPathCommon& p = rect.path;
    // The `false` stands where the curve constructor below takes evenodd; rectangles and lines
    // carry no such flag on the Python side.
    LTRect out = LTRect::new_with_dashing(p.linewidth, p.bbox, p.stroke, p.fill, false,
                                          p.stroking_color, p.non_stroking_color,
                                          path_to_core(p.original_path), p.dashing_style);
    // Marked-content id and tag are not constructor arguments, so they are set on the built item.
    out.set_marked_content(p.mcid, p.tag);
    return out;
  }
  LTItem operator()(const PyLTLine& line) const {
    const PyPathCommon& p = line.path;
    LTLine out = LTLine::new_with_dashing(p.linewidth, line.p0, line.p1, p.stroke, p.fill, false,
                                          p.stroking_color, p.non_stroking_color,
                                          path_to_core(p.original_path), p.dashing_style);
    out.set_marked_content(p.mcid, p.tag);
    return out;
  }
  LTItem operator()(const PyLTCurve& curve) const {
    const PyPathCommon& p = curve.path;
    LTCurve out = LTCurve::new_with_dashing(p.linewidth, curve.pts, p.stroke, p.fill,
                                            curve.evenodd, p.stroking_color, p.non_stroking_color,
                                            path_to_core(p.original_path), p.dashing_style);
    out.set_marked_content(p.mcid, p.tag);
    return out;
  }
  LTItem operator()(const PyLTImage& image) const {
    return LTImage(image.name, image.bbox, image.srcsize, image.imagemask, image.bits,
                   image.colorspace);
  }
  LTItem operator()(const PyLTTextLineHorizontal& line) const {
    return TextLineType(text_line_to_core(*line.core));
  }
  LTItem operator()(const PyLTTextLineVertical& line) const {
    return TextLineType(text_line_to_core(*line.core));
  }
  LTItem operator()(const PyLTTextBoxHorizontal& box) const {
    return TextBoxType(text_box_to_core(*box.core));
  }
  LTItem operator()(const PyLTTextBoxVertical& box) const {
    return TextBoxType(text_box_to_core(*box.core));
  }
  // The figure's box comes back from its rectangle through the matrix, as for any new figure.
  LTItem operator()(const PyLTFigure& figure) const {
    const LTFigure& source = *figure.core;
    const Rect b = source.container.component.bbox();
    // FormRect takes an origin and a size: a box (10, 20, 110, 70) becomes {10, 20, 100, 50}.
    LTFigure out(source.name, FormRect{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0}, source.matrix);
    for (const LTItem& child : source.container.items) {
      // Each child makes a round trip through its Python form, so it is rebuilt exactly as a
      // top-level item would be; figure.core keeps the page alive while the children are read.
      out.add(py_ltitem_to_core(ltitem_to_py(child, figure.core)));
    }
    return Owned<LTFigure>(std::move(out));
  }
  LTItem operator()(const PyLTPage& page) const {
    return Owned<LTPage>(py_ltpage_to_core(page));
  }
};

}  // namespace

// Plain items (characters, annotations, paths, images) are copied by value; text lines, text
// boxes, figures and nested pages become pointers into `owner`'s page, so their children are
// converted only when they are iterated.
PyLTItem ltitem_to_py(const LTItem& item, const std::shared_ptr<const void>& owner) {
  return std::visit(
      [&owner](const auto& v) -> PyLTItem {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, LTChar>) {
          return PyLTChar{v};
        } else if constexpr (std::is_same_v<T, LTAnno>) {
          return PyLTAnno{v.text};
        } else if constexpr (std::is_same_v<T, LTCurve>) {
          return PyLTCurve{path_common(v), v.pts, v.evenodd};
        } else if constexpr (std::is_same_v<T, LTLine>) {
          return PyLTLine{path_common(v.curve), v.p0(), v.p1()};
        } else if constexpr (std::is_same_v<T, LTRect>) {
          return PyLTRect{path_common(v.curve)};
        } else if constexpr (std::is_same_v<T, LTImage>) {
          return PyLTImage{v.component.bbox(), v.name,      v.srcsize,
                           v.imagemask,        v.bits,      v.colorspace};
        } else if constexpr (std::is_same_v<T, TextLineType>) {
          // TextLineType holds one of the two line directions; the horizontal one is tried first,
          // and anything else is taken as vertical.
          if (const auto* h = std::get_if<LTTextLineHorizontal>(&v)) {
            return PyLTTextLineHorizontal{inside(owner, *h)};
          }
          return PyLTTextLineVertical{inside(owner, std::get<LTTextLineVertical>(v))};
        } else if constexpr (std::is_same_v<T, TextBoxType>) {
          if (const auto* h = std::get_if<LTTextBoxHorizontal>(&v)) {
            return PyLTTextBoxHorizontal{inside(owner, *h)};
          }
          return PyLTTextBoxVertical{inside(owner, std::get<LTTextBoxVertical>(v))};
        } else if constexpr (std::is_same_v<T, Owned<LTFigure>>) {
          return PyLTFigure{inside(owner, *v)};
        } else {
          // Closes the chain: an LTItem alternative with no branch above stops compilation here
          // instead of falling through.
          static_assert(std::is_same_v<T, Owned<LTPage>>);
          // Shared with the enclosing page, which never changes: no copy is needed.
          return PyLTPage(inside(owner, *v));
        }
      },
      static_cast<const LTItem::variant&>(item));
}

PyLTPage ltpage_to_py(LTPage page) { return PyLTPage(std::move(page)); }

LTPage py_ltpage_to_core(const PyLTPage& page) {
  // A page backed by a core page gives a copy of that page, so items the Python side never
  // converted are all still there.
  if (page.core()) return *page.core();
  LTPage out(page.pageid(), page.bbox(), page.rotate());
  // Only a list that is already built is used; a page with neither a core page nor a built list
  // comes back with no items.
  if (PyItemList items = page.built_items()) {
    for (const PyLTItem& item : *items) out.add(py_ltitem_to_core(item));
  }
  return out;
}

LTItem py_ltitem_to_core(const PyLTItem& item) {
  // The cast hands std::visit the std::variant base of PyLTItem.
  return std::visit(ToCore{}, static_cast<const PyLTItem::variant&>(item));
}

PyLTPage::PyLTPage(LTPage page) : PyLTPage(std::make_shared<const LTPage>(std::move(page))) {}

// Members initialize in declaration order: bbox_ and rotate_ read `page` before core_ takes it
// over, and pageid_, declared after core_, reads through core_; reordering the members would read
// a moved-from pointer.
PyLTPage::PyLTPage(std::shared_ptr<const LTPage> page)
    : bbox_(page->container.component.bbox()),
      rotate_(page->rotate),
      core_(std::move(page)),
      pageid_(core_->pageid) {}

// The list is taken under `other`'s mutex through built_items, and the atomic count is loaded
// because std::atomic cannot be copied.
PyLTPage::PyLTPage(const PyLTPage& other)
    : bbox_(other.bbox_),
      items_(other.built_items()),
      rotate_(other.rotate_),
      core_(other.core_),
      items_len_(other.items_len_.load()),
      pageid_(other.pageid_) {}

PyLTPage::PyLTPage(PyLTPage&& other) noexcept
    : bbox_(other.bbox_),
      rotate_(other.rotate_),
      core_(std::move(other.core_)),
      items_len_(other.items_len_.load()),
      pageid_(other.pageid_) {
  // Only the list needs `other`'s lock; `other` is left with no core page and no list.
  std::lock_guard lock(other.mutex_);
  items_ = std::move(other.items_);
}

// A copy of the shared pointer, taken under the lock; it stays null until materialize_items stores
// a list.
PyItemList PyLTPage::built_items() const {
  std::lock_guard lock(mutex_);
  return items_;
}

PyItemList PyLTPage::materialize_items() {
  if (PyItemList built = built_items()) return built;
  // Converted without the mutex held: a second caller converting meanwhile loses the race
  // below and uses the first list stored.
  auto fresh = std::make_shared<std::vector<PyLTItem>>();
  const std::uint64_t counted = items_len_.load();
  // A count that len() has cached sizes the list ahead of time; otherwise the vector grows as
  // items arrive.
  if (counted != kNotCounted) fresh->reserve(counted);
  if (core_) {
    // core_ is passed as the owner, so lines, boxes and figures point into this page and keep it
    // alive.
    for (const LTItem& item : core_->container.items) fresh->push_back(ltitem_to_py(item, core_));
  }
  items_len_.store(fresh->size());
  std::lock_guard lock(mutex_);
  // Only the first stored list is kept; a later caller's fresh list is dropped and that caller
  // returns the stored one, so every caller gets the same list.
  if (!items_) items_ = std::move(fresh);
  return items_;
}

// The built list's size wins and is cached; without a list, a cached count is returned, and
// otherwise the core page's items are counted once, giving zero when there is no core page.
std::size_t PyLTPage::len() {
  if (PyItemList built = built_items()) {
    items_len_.store(built->size());
    return built->size();
  }
  const std::uint64_t counted = items_len_.load();
  if (counted != kNotCounted) return counted;
  const std::size_t n = core_ ? core_->container.items.size() : 0;
  items_len_.store(n);
  return n;
}

}  // namespace veltrin::python
