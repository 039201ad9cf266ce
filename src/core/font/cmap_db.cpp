/*
 * Answers name-only questions about CMaps. Each test compares the whole name exactly against a
 * fixed list, except the vertical test, which looks only at the last character. Matching is
 * case-sensitive, so "identity-h" or "Identity-H " match no list.
 */
#include "core/font/cmap_db.hpp"

#include <algorithm>
#include <array>

namespace veltrin {
namespace {

template <std::size_t N>
bool is_one_of(std::string_view name, const std::array<std::string_view, N>& names) {
  // A linear scan with exact string_view equality; the first equal entry ends the search.
  return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr std::array<std::string_view, 26> kCjkTwoByte = {
    "H",              "V",              "UniJIS-UTF16-H", "UniJIS-UTF16-V", "UniJIS-UCS2-H",
    "UniJIS-UCS2-V",  "90ms-RKSJ-H",    "90ms-RKSJ-V",    "90pv-RKSJ-H",    "90pv-RKSJ-V",
    "EUC-H",          "EUC-V",          "GBK-EUC-H",      "GBK-EUC-V",      "UniGB-UTF16-H",
    "UniGB-UTF16-V",  "UniGB-UCS2-H",   "UniGB-UCS2-V",   "B5pc-H",         "B5pc-V",
    "UniCNS-UTF16-H", "UniCNS-UTF16-V", "UniKS-UTF16-H",  "UniKS-UTF16-V",  "KSCms-UHC-H",
    "KSCms-UHC-V",
};

}  // namespace

bool CMapDB::is_vertical(std::string_view name) { return name.ends_with('V'); }

bool CMapDB::is_identity_cmap(std::string_view name) {
  constexpr std::array<std::string_view, 4> names = {"Identity-H", "Identity-V", "DLIdent-H",
                                                     "DLIdent-V"};
  return is_one_of(name, names);
}

bool CMapDB::is_identity_cmap_byte(std::string_view name) {
  constexpr std::array<std::string_view, 2> names = {"OneByteIdentityH", "OneByteIdentityV"};
  return is_one_of(name, names);
}

bool CMapDB::is_cjk_2byte_cmap(std::string_view name) { return is_one_of(name, kCjkTwoByte); }

bool CMapDB::is_unicode_cmap(std::string_view name) {
  // The "Uni" prefix alone is not enough: a name outside the two-byte list gives false even when
  // it starts with "Uni".
  return name.starts_with("Uni") && is_cjk_2byte_cmap(name);
}

}  // namespace veltrin
