// The Python objects that iterators hand out: one new object per item, its instance dictionary
// filled with the item's values in a fixed order, so vars() reads like the item's fields.
#include <array>
#include <type_traits>

#include "core/layout/bidi.hpp"
#include "python/layout_items.hpp"
#include "python/layout_values.hpp"

namespace veltrin::python {

namespace {

enum Key : std::size_t {
  kX0, kY0, kX1, kY1, kWidth, kHeight, kBBox, kAdv, kSize, kFontname, kMatrix, kUpright,
  kMcid, kTag, kText, kNonStrokingColor, kStrokingColor, kPts, kLinewidth, kStroke, kFill,
  kEvenodd, kName, kSrcsize, kImagemask, kBits, kColorspace, kDictAttr, kKeyCount
};

// Interned once for the life of the process (never freed: iterators may run until exit).
const std::array<PyObject*, kKeyCount>& keys() {
  static const std::array<PyObject*, kKeyCount> table = [] {
    static constexpr const char* names[kKeyCount] = {
        "x0", "y0", "x1", "y1", "width", "height", "bbox", "adv", "size", "fontname",
        "matrix", "upright", "mcid", "tag", "text", "non_stroking_color", "stroking_color",
        "pts", "linewidth", "stroke", "fill", "evenodd", "name", "srcsize", "imagemask", "bits",
        "colorspace", "__dict__"};
    std::array<PyObject*, kKeyCount> out{};
    for (std::size_t i = 0; i < kKeyCount; ++i) {
      out[i] = PyUnicode_InternFromString(names[i]);
      if (out[i] == nullptr) throw py::error_already_set();
    }
    return out;
  }();
  return table;
}

// The instance dictionary of an object: its "__dict__" attribute, which must be a dict.
py::object instance_dict(py::handle obj) {
  PyObject* dict = PyObject_GetAttr(obj.ptr(), keys()[kDictAttr]);
  if (dict == nullptr) throw py::error_already_set();
  py::object out = py::reinterpret_steal<py::object>(dict);
  if (!PyDict_Check(dict)) {
    throw py::type_error(std::string("'") + Py_TYPE(dict)->tp_name +
                         "' object cannot be converted to 'PyDict'");
  }
  return out;
}

class DictFiller {
 public:
  explicit DictFiller(py::handle obj) : dict_(instance_dict(obj)) {}

  void set(Key key, py::object value) {
    if (PyDict_SetItem(dict_.ptr(), keys()[key], value.ptr()) != 0) throw py::error_already_set();
  }

  void bbox(const Rect& b) {
    set(kX0, py_float(b.x0));
    set(kY0, py_float(b.y0));
    set(kX1, py_float(b.x1));
    set(kY1, py_float(b.y1));
    set(kWidth, py_float(b.x1 - b.x0));
    set(kHeight, py_float(b.y1 - b.y0));
    set(kBBox, py_box(b));
  }

  // What every path class stores after its box (and points), in order.
  void path_tail(const PyPathCommon& p, const bool* evenodd) {
    set(kLinewidth, py_float(p.linewidth));
    set(kStroke, py_bool(p.stroke));
    set(kFill, py_bool(p.fill));
    if (evenodd != nullptr) set(kEvenodd, py_bool(*evenodd));
    set(kNonStrokingColor, py_color_list(p.non_stroking_color));
    set(kStrokingColor, py_color_list(p.stroking_color));
  }

 private:
  py::object dict_;
};

void fill(DictFiller& d, const PyLTChar& item) {
  const LTChar& c = item.value;
  d.bbox(c.component.bbox());
  d.set(kAdv, py_float(c.adv));
  d.set(kSize, py_float(c.size));
  d.set(kFontname, py_text(c.fontname));
  d.set(kMatrix, py_matrix(c.matrix));
  d.set(kUpright, py_bool(c.upright));
  d.set(kMcid, py_opt_int(c.mcid));
  d.set(kTag, py_opt_text(c.tag));
  d.set(kText, py_text(c.text));
  d.set(kNonStrokingColor, py_color_list(c.non_stroking_color));
  d.set(kStrokingColor, py_color_list(c.stroking_color));
}

void fill(DictFiller& d, const PyLTRect& item) {
  d.bbox(item.path.bbox);
  d.path_tail(item.path, nullptr);
}

void fill(DictFiller& d, const PyLTLine& item) {
  d.bbox(item.path.bbox);
  d.set(kPts, py_points({item.p0, item.p1}));
  d.path_tail(item.path, nullptr);
}

void fill(DictFiller& d, const PyLTCurve& item) {
  d.bbox(item.path.bbox);
  d.set(kPts, py_points(item.pts));
  d.path_tail(item.path, &item.evenodd);
}

void fill(DictFiller& d, const PyLTAnno& item) { d.set(kText, py_text(item.text)); }

void fill(DictFiller& d, const PyLTImage& item) {
  d.bbox(item.bbox);
  d.set(kName, py_text(item.name));
  d.set(kSrcsize, py_srcsize(item.srcsize));
  d.set(kImagemask, py_bool(item.imagemask));
  d.set(kBits, py_int(item.bits));
  d.set(kColorspace, py_str_list(item.colorspace));
}

void fill(DictFiller& d, const PyLTFigure& item) {
  d.bbox(item.bbox);
  d.set(kName, py_text(item.name));
  d.set(kMatrix, py_matrix(item.matrix));
}

template <typename Container>
  requires requires(const Container& c) { c.items; }
void fill(DictFiller& d, const Container& item) {
  d.bbox(item.bbox);
}

void fill(DictFiller&, const PyLTPage&) {}

}  // namespace

py::object item_to_python(const PyLTItem& item) {
  return std::visit(
      [](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        py::object obj = py::cast(T(value));
        DictFiller filler(obj);
        fill(filler, value);
        return obj;
      },
      static_cast<const PyLTItem::variant&>(item));
}

std::string text_line_text(const std::vector<PyLTItem>& items) {
  std::string text;
  for (const PyLTItem& item : items) {
    if (const auto* ch = std::get_if<PyLTChar>(&item)) {
      text += ch->value.text;
    } else if (const auto* anno = std::get_if<PyLTAnno>(&item)) {
      text += anno->text;
    }
  }
  return reorder_text_for_output(text);
}

std::string text_box_text(const std::vector<PyLTItem>& items) {
  std::string text;
  for (const PyLTItem& item : items) {
    if (const auto* h = std::get_if<PyLTTextLineHorizontal>(&item)) {
      if (h->items) text += text_line_text(*h->items);
    } else if (const auto* v = std::get_if<PyLTTextLineVertical>(&item)) {
      if (v->items) text += text_line_text(*v->items);
    }
  }
  return text;
}

}  // namespace veltrin::python
