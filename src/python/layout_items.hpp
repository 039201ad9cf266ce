// The Python side of layout pages: plain values copied out of core layout items, the page object
// that keeps its core page and converts it only when Python first iterates it, and the
// conversions in both directions.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/layout/container.hpp"
#include "core/layout/items.hpp"
#include "core/utils/geometry.hpp"

namespace veltrin::python {

namespace py = pybind11;

struct PyLTItem;
// A container's children. Item values never change once converted, so a list is shared between
// the page, its iterators and the objects handed out instead of being copied for each.
using PyItemList = std::shared_ptr<const std::vector<PyLTItem>>;

struct PyLTChar {
  LTChar value;
};

struct PyLTAnno {
  std::string text;
};

// Text lines, text boxes and figures refer into the core page they came from (the reference
// keeps that page alive): their children are converted only when Python iterates them, so a
// caller who reads only a box's text pays for no characters.
struct PyLTTextLineHorizontal {
  std::shared_ptr<const LTTextLineHorizontal> core;
};
struct PyLTTextLineVertical {
  std::shared_ptr<const LTTextLineVertical> core;
};
struct PyLTTextBoxHorizontal {
  std::shared_ptr<const LTTextBoxHorizontal> core;
};
struct PyLTTextBoxVertical {
  std::shared_ptr<const LTTextBoxVertical> core;
};

// A segment of an original path. Python may set any one-character command, so the command is a
// whole code point here; the core's paths only ever hold ASCII operator letters.
struct PyPathSegment {
  char32_t op = 0;
  std::vector<Point> points;
};
using PyOriginalPath = std::vector<PyPathSegment>;

// What the three path classes share.
struct PyPathCommon {
  Rect bbox;
  double linewidth = 0.0;
  bool stroke = false;
  bool fill = false;
  std::optional<ColorComponents> non_stroking_color;
  std::optional<ColorComponents> stroking_color;
  std::optional<PyOriginalPath> original_path;
  std::optional<DashingStyle> dashing_style;
  std::optional<std::int32_t> mcid;
  std::optional<std::string> tag;
};

struct PyLTCurve {
  PyPathCommon path;
  std::vector<Point> pts;
  bool evenodd = false;
};
struct PyLTLine {
  PyPathCommon path;
  Point p0;
  Point p1;
};
struct PyLTRect {
  PyPathCommon path;
};

struct PyLTImage {
  Rect bbox;
  std::string name;
  ImageSrcSize srcsize;
  bool imagemask = false;
  std::int32_t bits = 0;
  std::vector<std::string> colorspace;
};

struct PyLTFigure {
  std::shared_ptr<const LTFigure> core;
};

class PyLTPage {
 public:
  // Wraps a core page; nothing is converted.
  explicit PyLTPage(LTPage page);
  explicit PyLTPage(std::shared_ptr<const LTPage> page);
  // Shares the core page and the converted list; the copy has its own mutex.
  PyLTPage(const PyLTPage& other);
  PyLTPage(PyLTPage&& other) noexcept;
  PyLTPage& operator=(const PyLTPage&) = delete;
  PyLTPage& operator=(PyLTPage&&) = delete;

  const Rect& bbox() const { return bbox_; }
  std::int32_t pageid() const { return pageid_; }
  double rotate() const { return rotate_; }
  const std::shared_ptr<const LTPage>& core() const { return core_; }

  // The converted items, built on first use and kept for the object's lifetime.
  PyItemList materialize_items();
  // The number of items, counted on the core page when nothing is converted yet.
  std::size_t len();
  // The converted list when it has been built.
  PyItemList built_items() const;

 private:
  static constexpr std::uint64_t kNotCounted = UINT64_MAX;

  Rect bbox_;
  mutable std::mutex mutex_;
  PyItemList items_;  // guarded by mutex_
  double rotate_ = 0.0;
  std::shared_ptr<const LTPage> core_;
  std::atomic<std::uint64_t> items_len_{kNotCounted};
  std::int32_t pageid_ = 0;
};

// The alternatives stand in this order.
struct PyLTItem
    : std::variant<PyLTChar, PyLTRect, PyLTLine, PyLTCurve, PyLTAnno, PyLTTextLineHorizontal,
                   PyLTTextLineVertical, PyLTTextBoxHorizontal, PyLTTextBoxVertical, PyLTImage,
                   PyLTFigure, PyLTPage> {
  using variant::variant;
};

// The iterator of every layout container: a page's converted items, or the core container
// whose children it converts one by one.
struct PyLTPageIter {
  std::variant<PyItemList, std::shared_ptr<const TextLineCommon>,
               std::shared_ptr<const LTTextBoxHorizontal>, std::shared_ptr<const LTTextBoxVertical>,
               std::shared_ptr<const LTFigure>>
      source;
  std::size_t index = 0;
};

// Core to Python. `owner` keeps alive the page the item lies in.
PyLTPage ltpage_to_py(LTPage page);
PyLTItem ltitem_to_py(const LTItem& item, const std::shared_ptr<const void>& owner);
// Python to core: a page holding its core page gives a copy of it, text groups included.
LTPage py_ltpage_to_core(const PyLTPage& page);
LTItem py_ltitem_to_core(const PyLTItem& item);

// A new Python object of the item's class, its instance dictionary filled with the item's
// values.
py::object item_to_python(const PyLTItem& item);
// The same for an item of a core container, and for an element of a core text line.
py::object core_item_to_python(const LTItem& item, const std::shared_ptr<const void>& owner);
py::object element_to_python(const TextLineElement& element);

}  // namespace veltrin::python
