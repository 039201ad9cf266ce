// The character-map classes CMap, IdentityCMap, IdentityCMapByte, UnicodeMap and CMapDB.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/font/cmap.hpp"
#include "core/font/unicode_map.hpp"

namespace veltrin::python {

namespace py = pybind11;

// The core map never changes once wrapped, so the dict views built from it are kept. The caches
// are guarded by the interpreter lock alone.
struct PyCMap {
  std::shared_ptr<const CMap> inner;
  py::object attrs_cache;
  py::object code2cid_cache;

  static PyCMap from_core(std::shared_ptr<const CMap> cmap) {
    return PyCMap{std::move(cmap), {}, {}};
  }
};

struct PyUnicodeMap {
  std::shared_ptr<const UnicodeMap> inner;
  py::object cid2unichr_cache;
  std::map<std::uint32_t, std::string> cid2unichr_data;

  static PyUnicodeMap from_parts(UnicodeMap map, std::map<std::uint32_t, std::string> data) {
    return PyUnicodeMap{std::make_shared<const UnicodeMap>(std::move(map)), {}, std::move(data)};
  }
};

struct PyIdentityCMap {
  IdentityCMap inner;
};

struct PyIdentityCMapByte {
  IdentityCMapByte inner;
};

// A new Python object for a font's code map.
py::object dyn_cmap_to_py(const DynCMap& cmap);

// The five classes, in their published order.
void register_cmap_classes(py::module_& m);

}  // namespace veltrin::python
