// The Python objects that iterators hand out: one new object per item, its instance dictionary
// filled with the item's values in a fixed order, so vars() reads like the item's fields.
#include <array>
#include <type_traits>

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
  explicit DictFiller(py::object dict) : dict_(std::move(dict)) {}
  const py::object& dict() const { return dict_; }

  void set(Key key, const py::object& value) {
    if (PyDict_SetItem(dict_.ptr(), keys()[key], value.ptr()) != 0) throw py::error_already_set();
  }

  // The coordinate floats are immutable, so the bbox tuple holds the same four objects.
  void bbox(const Rect& b) {
    py::object x0 = py_float(b.x0), y0 = py_float(b.y0), x1 = py_float(b.x1),
               y1 = py_float(b.y1);
    set(kX0, x0);
    set(kY0, y0);
    set(kX1, x1);
    set(kY1, y1);
    set(kWidth, py_float(b.x1 - b.x0));
    set(kHeight, py_float(b.y1 - b.y0));
    set(kBBox, py::make_tuple(x0, y0, x1, y1));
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

// The characters of a run mostly share one font: its name is made into a str once per run.
// Guarded by the interpreter lock; kept until the process ends.
py::object font_name(const std::string& name) {
  static std::string* last_name = new std::string();
  static PyObject* last_str = nullptr;
  if (last_str == nullptr || name != *last_name) {
    py::object fresh = py_text(name);
    Py_XDECREF(last_str);
    last_str = fresh.release().ptr();
    *last_name = name;
  }
  return py::reinterpret_borrow<py::object>(last_str);
}

void fill(DictFiller& d, const LTChar& c) {
  d.bbox(c.component.bbox());
  d.set(kAdv, py_float(c.adv));
  d.set(kSize, py_float(c.size));
  d.set(kFontname, font_name(c.fontname));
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

void fill(DictFiller& d, const PyLTChar& item) { fill(d, item.value); }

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
  d.bbox(item.core->container.component.bbox());
  d.set(kName, py_text(item.core->name));
  d.set(kMatrix, py_matrix(item.core->matrix));
}

// Text lines and text boxes.
template <typename Container>
  requires requires(const Container& c) { c.core->component; }
void fill(DictFiller& d, const Container& item) {
  d.bbox(item.core->component.bbox());
}

// A new object of the class holding `value`, its instance dictionary filled from `source`.
// Every object of a class gets the same keys in the same order, so after the first one the
// dictionary starts as a copy of a keys-only shape and never has to grow while it is filled.
template <typename T, typename Source>
py::object new_item_object(T value, const Source& source) {
  static PyObject* shape = nullptr;  // guarded by the interpreter lock; kept until exit
  py::object obj = py::cast(std::move(value));
  if (shape == nullptr) {
    DictFiller filler(instance_dict(obj));
    fill(filler, source);
    py::object keys_only = py::reinterpret_steal<py::object>(PyDict_Copy(filler.dict().ptr()));
    if (!keys_only) throw py::error_already_set();
    // Replacing a value keeps the key's place.
    for (std::size_t k = 0; k < kKeyCount; ++k) {
      if (PyDict_Contains(keys_only.ptr(), keys()[k]) == 1 &&
          PyDict_SetItem(keys_only.ptr(), keys()[k], Py_None) != 0) {
        throw py::error_already_set();
      }
    }
    shape = keys_only.release().ptr();
    return obj;
  }
  PyObject* copy = PyDict_Copy(shape);
  if (copy == nullptr) throw py::error_already_set();
  DictFiller filler(py::reinterpret_steal<py::object>(copy));
  fill(filler, source);
  if (PyObject_SetAttr(obj.ptr(), keys()[kDictAttr], copy) != 0) throw py::error_already_set();
  return obj;
}

}  // namespace

py::object item_to_python(const PyLTItem& item) {
  return std::visit(
      [](const auto& value) -> py::object {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, PyLTPage>) {
          return py::cast(T(value));  // a page's own dictionary stays empty
        } else {
          return new_item_object(T(value), value);
        }
      },
      static_cast<const PyLTItem::variant&>(item));
}

py::object core_item_to_python(const LTItem& item, const std::shared_ptr<const void>& owner) {
  // Characters outside text lines (those of forms) are copied once, straight into their object.
  if (const auto* ch = std::get_if<LTChar>(&item)) return new_item_object(PyLTChar{*ch}, *ch);
  return item_to_python(ltitem_to_py(item, owner));
}

py::object element_to_python(const TextLineElement& element) {
  if (const auto* ch = std::get_if<LTChar>(&element)) return new_item_object(PyLTChar{*ch}, *ch);
  const auto& anno = std::get<LTAnno>(element);
  PyLTAnno value{anno.text};
  return new_item_object(value, value);
}

}  // namespace veltrin::python
