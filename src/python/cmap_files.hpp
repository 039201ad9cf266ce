// CMap data files: gzip-compressed JSON documents named after the map, looked up in the
// configured directory (CMAP_PATH) and then in the `cmap` folder of the `pdfminer` package, and
// turned into core maps. Nothing is cached: every call searches and reads again.
#pragma once

#include <pybind11/pybind11.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/font/cmap.hpp"
#include "core/font/unicode_map.hpp"

namespace veltrin::python {

namespace py = pybind11;

// The parsed document of "{name}.json.gz". Raises KeyError "CMap not found: {name}" when no
// directory holds the file (a candidate whose resolved path leaves its directory does not count),
// ValueError when it cannot be opened or read, and the import error when `pdfminer` is missing.
nlohmann::json load_cmap_json(std::string_view name);

// The CMap of a data file's document, named `name`; ValueError for a malformed code tree.
CMap cmap_from_json(const nlohmann::json& doc, std::string_view name);

struct UnicodeMapData {
  UnicodeMap map;
  std::map<std::uint32_t, std::string> cid2unichr;  // every entry of the file, as read
};
// The Unicode map of a data file's document (its horizontal or vertical table), named `name`.
UnicodeMapData unicode_map_from_json(const nlohmann::json& doc, std::string_view name,
                                     bool vertical);

}  // namespace veltrin::python
